#pragma once
// Replays: the input of a run as a text file a person can read and write by hand, one change a line.
//
//   # a comment, to the end of the line; blank lines are fine
//   FRAME KEY down|up            KEY: left right up down space z x enter escape
//   FRAME touch X Y down|up      the pointer (the mouse, or a touch acting as it): X, Y in pixels of
//                                the 1200x720 window; a `down` while already down moves it; `up`
//                                lifts it at X, Y
//   FRAME pad BUTTON down|up     the pad in slot 0; BUTTON: a x start dpad_left dpad_right dpad_up
//                                dpad_down; a pad line connects the pad from that frame on
//
// Lines the recorder adds for what the lines above cannot say:
//   FRAME pad connect|disconnect the pad in slot 0 comes or goes (going lets go of its buttons)
//   FRAME padN ...               as `pad`, for the pad in slot N (0 to 3; `pad` is `pad0`)
//   FRAME finger N X Y down|up   an extra finger (N from 1), so two on-screen keys can be held
//   FRAME mouse X Y              the mouse moved with no button down
//   FRAME focus lost|back        the game's window loses the keyboard or has it again
//
// FRAME counts from 0, the first frame of the run, and a change takes effect in that frame's input.
// Lines may come in any order of frames; within one frame they apply in the order written.
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"

namespace engine {

class ReplayReader {
public:
    // Reads a file; every malformed line is reported in `error` as "FILE:LINE: message", one a line.
    // The good lines are kept even when some fail.
    bool load_file(const std::string& path, std::string& error);
    // The same for text in memory; `name` stands for the file in the messages.
    bool load_text(std::string_view text, const std::string& name, std::vector<std::string>& errors);

    // The devices' state in the given frame: every change up to and including it, applied in turn.
    // Fastest when asked for frames in increasing order.
    RawInput input_for(long frame);
    // The frame of the last change, -1 for an empty replay.
    long last_frame() const { return events_.empty() ? -1 : events_.back().frame; }

private:
    enum class What { key, pad_button, pad_connect, pad_disconnect, touch, finger, mouse, focus };
    struct Event {
        long frame = 0;
        What what = What::key;
        int index = 0;  // the key, the pad button, or the finger's number
        int slot = 0;   // the pad's slot
        bool down = false;
        double x = 0, y = 0;
    };
    bool parse_line(std::string_view line, Event& out, std::string& message) const;
    static void apply(const Event& e, RawInput& state);

    std::vector<Event> events_;
    RawInput state_;
    size_t next_ = 0;
    long at_ = -1;  // the frame `state_` holds
};

class ReplayWriter {
public:
    ReplayWriter();
    explicit ReplayWriter(std::ostream& out);  // writes there instead of a file (the stream outlives us)
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    bool open(const std::string& path, std::string& error);
    // Writes what changed since the previous frame written (the first against no input at all).
    // Each line is flushed at once, so a crash keeps everything up to the frame before it.
    void write_frame(long frame, const RawInput& raw);
    // Flushes and closes the file. False, with the reason in `error`, when any line could not be
    // written (a full disk, say): the replay on the disk is not the whole run.
    bool finish(std::string& error);

private:
    void line(long frame, const std::string& rest);
    void check();

    std::unique_ptr<std::ofstream> file_;
    std::ostream* out_ = nullptr;
    std::string path_;
    std::string failure_;  // the first failed write's reason, empty while all is well
    RawInput last_;
};

}  // namespace engine
