/*
 * Turns a replay's text into the input of each frame, and the input of a run back into such text.
 * The reader parses the whole text into events, sorts them by frame and applies them to one
 * running state as frames are asked for. The writer keeps the input it was last given and writes
 * just the differences, in words the reader understands. The two halves meet only in the line
 * format, so a new kind of change has to be added to the parsing, the applying and the writing
 * together.
 */
#include "engine/replay.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "engine/files.h"
#include "engine/words.h"

namespace engine {

namespace {

bool parse_long(std::string_view s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole word must be used up: "12x" stops at the x and is refused, as is a number too
    // large for a long.
    return ec == std::errc() && p == s.data() + s.size();
}

bool parse_double(std::string_view s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars also reads "inf" and "nan", which are no positions, hence the test for a finite
    // value.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

std::string number(double v) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so a replayed position equals the recorded one.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

std::string quoted(std::string_view s) { return "'" + shown(s) + "'"; }

// Far more than hours of play: a line a change, a few changes a frame at most.
constexpr std::size_t kMaxReplayBytes = 64u << 20;

void set_pointer(std::vector<PointerRaw>& pointers, int id, double x, double y) {
    // The list is kept sorted by id with one entry for each. The binary search relies on that, and
    // inserting at the place it finds keeps it so.
    auto it = std::lower_bound(pointers.begin(), pointers.end(), id,
                               [](const PointerRaw& p, int want) { return p.id < want; });
    if (it != pointers.end() && it->id == id) {
        it->x = x, it->y = y;
    } else {
        pointers.insert(it, PointerRaw{id, x, y});
    }
}

void drop_pointer(std::vector<PointerRaw>& pointers, int id) {
    // Lifting a pointer that is not down changes nothing.
    std::erase_if(pointers, [id](const PointerRaw& p) { return p.id == id; });
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Reading

bool ReplayReader::parse_line(std::string_view line, Event& out, std::string& message) const {
    // The line must hold at least one word, since w[0] is read unchecked; load_text skips the
    // blank ones.
    std::vector<std::string_view> w = split_words(line);
    if (!parse_long(w[0], out.frame)) {
        message = "expected a frame number, found " + quoted(w[0]);
        return false;
    }
    if (out.frame < 0) {
        message = "the frame number " + std::string(w[0]) + " is negative";
        return false;
    }
    if (w.size() < 2) {
        message = "missing what changes after the frame number";
        return false;
    }
    std::string_view what = w[1];
    size_t used = 2;  // words taken so far

    // The two helpers take words from `used` on, so they must be called in the order the words
    // stand. In "5 touch 10 20 down" the position takes words 2 and 3 and the direction word 4,
    // which leaves `used` at 5, the number of words.
    auto take_position = [&]() {
        if (w.size() < used + 2 || !parse_double(w[used], out.x) || !parse_double(w[used + 1], out.y)) {
            message = "expected the position X Y after " + quoted(what);
            return false;
        }
        used += 2;
        return true;
    };
    auto take_direction = [&]() {
        if (w.size() <= used) {
            message = "missing down or up at the end";
            return false;
        }
        if (w[used] != "down" && w[used] != "up") {
            message = "expected down or up, found " + quoted(w[used]);
            return false;
        }
        out.down = w[used] == "down";
        ++used;
        return true;
    };

    Key key{};
    // Key names are tried first, so a key named like one of the device words below would hide that
    // device.
    if (key_from_name(what, key)) {
        out.what = What::key;
        out.index = static_cast<int>(key);
        if (!take_direction()) return false;
    } else if (what == "touch") {
        out.what = What::touch;
        if (!take_position() || !take_direction()) return false;
    } else if (what == "finger") {
        out.what = What::finger;
        long n = 0;
        // Number 0 is refused because id 0 in the pointer list belongs to "touch".
        if (w.size() < 3 || !parse_long(w[2], n) || n < 1 || n > 1000) {
            message = "expected a finger number from 1 after 'finger'";
            return false;
        }
        out.index = static_cast<int>(n);
        used = 3;
        if (!take_position() || !take_direction()) return false;
    } else if (what == "mouse") {
        out.what = What::mouse;
        if (!take_position()) return false;
    } else if (what == "focus") {
        out.what = What::focus;
        if (w.size() < 3 || (w[2] != "lost" && w[2] != "back")) {
            message = "expected lost or back after 'focus'";
            return false;
        }
        out.down = w[2] == "back";
        used = 3;
    } else if (what.substr(0, 3) == "pad") {
        // What follows "pad" is the slot: nothing means slot 0, "pad2" means slot 2, and more than
        // one character is refused.
        std::string_view slot = what.substr(3);
        if (slot.empty()) {
            out.slot = 0;
        } else if (slot.size() == 1 && slot[0] >= '0' && slot[0] < '0' + kPadSlots) {
            out.slot = slot[0] - '0';
        } else {
            message =
                "unknown pad " + quoted(what) + " (pad, or pad0 to pad" + std::to_string(kPadSlots - 1) + ")";
            return false;
        }
        if (w.size() < 3) {
            message = "missing the button after " + quoted(what);
            return false;
        }
        PadButton b{};
        used = 3;
        // These two words stand alone, so they are told apart from the buttons before a direction
        // is asked for.
        if (w[2] == "connect" || w[2] == "disconnect") {
            out.what = w[2] == "connect" ? What::pad_connect : What::pad_disconnect;
        } else if (pad_button_from_name(w[2], b)) {
            out.what = What::pad_button;
            out.index = static_cast<int>(b);
            if (!take_direction()) return false;
        } else {
            message = "unknown pad button " + quoted(w[2]);
            return false;
        }
    } else {
        message = "unknown key or device " + quoted(what);
        return false;
    }
    // Words left over make the line wrong: "5 focus lost now" has four words but uses three.
    if (w.size() > used) {
        message = "unexpected " + quoted(w[used]) + " after the change";
        return false;
    }
    return true;
}

bool ReplayReader::load_text(std::string_view text, const std::string& name,
                             std::vector<std::string>& errors) {
    events_.clear();
    // The caller's list may already hold errors, so success is judged by whether this call added
    // to it.
    size_t errors_before = errors.size();
    int line_no = 0;
    size_t pos = 0;
    // With `<=` a text that ends in a newline gives one last empty line, which is skipped. After
    // the last line `pos` is one past the size, which ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (split_words(line).empty()) continue;
        Event e;
        std::string message;
        if (parse_line(line, e, message)) {
            events_.push_back(e);
        } else {
            errors.push_back(name + ":" + std::to_string(line_no) + ": " + message);
        }
    }
    // The sort must be stable: a press and a release of the same key in one frame have to stay in
    // the order written.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    // These three belong together: an empty state, no event applied and no frame reached. Left as
    // they were, they would describe the previous replay.
    state_ = RawInput{};
    next_ = 0;
    at_ = -1;
    return errors.size() == errors_before;
}

bool ReplayReader::load_file(const std::string& path, std::string& error) {
    std::string text;
    if (const FileRead r = read_regular_file(path, kMaxReplayBytes, text); r != FileRead::ok) {
        error = "cannot read the replay " + path + ": " + describe(r, kMaxReplayBytes);
        return false;
    }
    std::vector<std::string> errors;
    bool ok = load_text(text, path, errors);
    error.clear();
    for (const auto& e : errors) error += (error.empty() ? "" : "\n") + e;
    return ok;
}

void ReplayReader::apply(const Event& e, RawInput& s) {
    switch (e.what) {
        case What::key: s.keys.set(static_cast<size_t>(e.index), e.down); break;
        case What::pad_button: {
            PadRaw& p = s.pads[static_cast<size_t>(e.slot)];
            // A line for any button connects the pad, even one that says up.
            p.connected = true;
            p.held.set(static_cast<size_t>(e.index), e.down);
            break;
        }
        case What::pad_connect: s.pads[static_cast<size_t>(e.slot)].connected = true; break;
        // The whole pad is replaced, so its held buttons are let go as well.
        case What::pad_disconnect: s.pads[static_cast<size_t>(e.slot)] = PadRaw{}; break;
        case What::touch:
            if (e.down) {
                set_pointer(s.pointers, 0, e.x, e.y);
            } else {
                drop_pointer(s.pointers, 0);
            }
            // The mouse follows the touch both when it goes down and when it lifts, while a finger
            // leaves it alone. write_frame counts on this to leave out needless mouse lines.
            s.mouse_x = e.x, s.mouse_y = e.y;
            break;
        case What::finger:
            if (e.down) {
                set_pointer(s.pointers, e.index, e.x, e.y);
            } else {
                drop_pointer(s.pointers, e.index);
            }
            break;
        case What::mouse: s.mouse_x = e.x, s.mouse_y = e.y; break;
        case What::focus: s.focused = e.down; break;
    }
}

RawInput ReplayReader::input_for(long frame) {
    // Changes cannot be undone, so going back starts again from nothing: after frame 100, asking
    // for 40 replays the events from the first up to frame 40. Asking for the same frame again
    // applies nothing new.
    if (frame < at_) {
        state_ = RawInput{};
        next_ = 0;
    }
    while (next_ < events_.size() && events_[next_].frame <= frame) apply(events_[next_++], state_);
    at_ = frame;
    return state_;
}

// ---------------------------------------------------------------------------------------------------
// Writing

ReplayWriter::ReplayWriter(std::ostream& out) : out_(&out) {}

// Defined here and not in the header, where std::ofstream is only declared: the unique_ptr needs
// the full type to destroy it.
ReplayWriter::ReplayWriter() = default;
ReplayWriter::~ReplayWriter() = default;

bool ReplayWriter::open(const std::string& path, std::string& error) {
    // Opened into a local first, so a failure leaves the stream and path used so far in place.
    // Binary mode keeps line ends as a single '\n' on every platform.
    auto f = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!*f) {
        error = "cannot write the replay " + path;
        return false;
    }
    file_ = std::move(f);
    out_ = file_.get();
    path_ = path;
    failure_.clear();
    *out_ << "# Nerlo & Rummo replay: FRAME KEY down|up, FRAME touch X Y down|up, FRAME pad BUTTON down|up\n";
    out_->flush();
    check();
    // The first frame is compared with no input at all, so the new file does not depend on what
    // was recorded before.
    last_ = RawInput{};
    return true;
}

void ReplayWriter::check() {
    // Keeps the first reason only. A failed stream stays failed, so later calls would find the
    // same failure with an errno that may belong to something else.
    if (failure_.empty() && out_ && !*out_) failure_ = errno != 0 ? std::strerror(errno) : "a write failed";
}

bool ReplayWriter::finish(std::string& error) {
    // Only a stream made by open is closed here; one handed to the constructor stays its owner's
    // business. Closing can fail as flushing can, so each is checked.
    if (file_) {
        file_->flush();
        check();
        file_->close();
        check();
    }
    if (failure_.empty()) return true;
    error = "cannot write the replay " + path_ + ": " + failure_;
    return false;
}

void ReplayWriter::line(long frame, const std::string& rest) {
    *out_ << frame << ' ' << rest << '\n';
    out_->flush();
    check();
}

void ReplayWriter::write_frame(long frame, const RawInput& raw_in) {
    if (!out_) return;
    // A copy, because the buttons of absent pads are cleared before anything is compared.
    RawInput raw = raw_in;
    for (PadRaw& p : raw.pads) {
        if (!p.connected) p.held.reset();  // a pad that is gone holds nothing
    }
    auto dir = [](bool down) { return down ? std::string(" down") : std::string(" up"); };

    for (int k = 0; k < kKeyCount; ++k) {
        bool now = raw.keys[static_cast<size_t>(k)];
        if (now != last_.keys[static_cast<size_t>(k)])
            line(frame, std::string(key_name(static_cast<Key>(k))) + dir(now));
    }

    if (raw.focused != last_.focused) line(frame, raw.focused ? "focus back" : "focus lost");

    for (int slot = 0; slot < kPadSlots; ++slot) {
        const PadRaw& was = last_.pads[static_cast<size_t>(slot)];
        const PadRaw& now = raw.pads[static_cast<size_t>(slot)];
        std::string pad = slot == 0 ? "pad" : "pad" + std::to_string(slot);
        // Reading this line back lets go of the pad's buttons, so no up lines are written for
        // them.
        if (was.connected && !now.connected) {
            line(frame, pad + " disconnect");
            continue;
        }
        if (!was.connected && now.connected) line(frame, pad + " connect");
        for (int b = 0; b < kPadButtonCount; ++b) {
            bool on = now.held[static_cast<size_t>(b)];
            // A pad that has just come starts with nothing held, so buttons already down get their
            // own lines after the connect.
            if (on != (was.connected && was.held[static_cast<size_t>(b)])) {
                line(frame, pad + " " + std::string(pad_button_name(static_cast<PadButton>(b))) + dir(on));
            }
        }
    }

    // The maps point into last_ and raw, so neither may change until the loops below are done.
    // They also put the lines in order of id.
    std::map<int, const PointerRaw*> was, now;
    for (const PointerRaw& p : last_.pointers) was[p.id] = &p;
    for (const PointerRaw& p : raw.pointers) now[p.id] = &p;
    double mouse_x = last_.mouse_x, mouse_y = last_.mouse_y;  // where the lines written leave the mouse
    for (const auto& [id, p] : was) {
        if (now.count(id)) continue;
        // Reading a touch up line moves the mouse to its position, so the lift is written where
        // the mouse is now. An extra finger is lifted where it was last seen.
        double x = id == 0 ? raw.mouse_x : p->x, y = id == 0 ? raw.mouse_y : p->y;
        std::string at = number(x) + " " + number(y);
        if (id == 0) {
            line(frame, "touch " + at + " up");
            mouse_x = x, mouse_y = y;
        } else {
            line(frame, "finger " + std::to_string(id) + " " + at + " up");
        }
    }
    for (const auto& [id, p] : now) {
        auto old = was.find(id);
        // A pointer that has moved gets a further down line, which the reader takes as a move.
        if (old != was.end() && old->second->x == p->x && old->second->y == p->y) continue;
        std::string at = number(p->x) + " " + number(p->y);
        if (id == 0) {
            line(frame, "touch " + at + " down");
            mouse_x = p->x, mouse_y = p->y;
        } else if (id > 0) {
            line(frame, "finger " + std::to_string(id) + " " + at + " down");
        }
    }
    // Comes after the touch lines, which set the mouse themselves when read back. If a touch went
    // down at 10 20 and the mouse is there too, no mouse line is needed.
    if (mouse_x != raw.mouse_x || mouse_y != raw.mouse_y) {
        line(frame, "mouse " + number(raw.mouse_x) + " " + number(raw.mouse_y));
    }
    // Has to be last, as `was` points into the old value.
    last_ = raw;
}

}  // namespace engine
