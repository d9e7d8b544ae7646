/*
 * Draws the dialogs' panels, edits the text typed into them and collects the answers. prompt() and
 * message() block, giving the host turns until their panel is done. Asynchronous prompts queue in
 * pending_, where only the front one shows; settle() moves its result into answers_, and
 * next_answer() hands results out in the order they were filed. Key captures answer through the
 * same queue and draw their ids from the same counter. When the host is offscreen no panel is
 * made: the text goes to the console, a prompt is answered with its fallback and a capture as
 * cancelled.
 */
#include "backend_sdl/sdl_dialogs.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace sdl {

namespace {

// The layout, on the 1200x720 grid.
constexpr SDL_Rect kPanel{220, 200, 760, 320};
constexpr SDL_Rect kField{250, 340, 700, 60};
constexpr int kButtonWidth = 200, kButtonHeight = 60, kButtonTop = 430;
constexpr int kMessageLeft = 250, kMessageTop = 228, kMessageWidth = 700;
constexpr size_t kMaxTyped = 200;  // bytes; an address or a chat line

// Pixels of a rounded rectangle with a border, smoothed at the edges: `fill` and `border` are
// 0xAARRGGBB.
TexturePtr rounded_rect(SDL_Renderer* renderer, int w, int h, double radius, double border_width,
                        uint32_t fill, uint32_t border) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Blends two colours byte by byte, alpha included: t of 0 gives a, 1 gives b. Working in
    // doubles lets a channel fall as well as rise without wrapping.
    auto mix = [](uint32_t a, uint32_t b, double t) {
        uint32_t out = 0;
        for (int sh = 0; sh < 32; sh += 8) {
            double ca = (a >> sh) & 0xFF, cb = (b >> sh) & 0xFF;
            out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << sh;
        }
        return out;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Signed distance to the rounded outline, negative inside.
            double qx = std::abs(x + 0.5 - w / 2.0) - (w / 2.0 - radius);
            double qy = std::abs(y + 0.5 - h / 2.0) - (h / 2.0 - radius);
            double out = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
            // On a 200x60 shape with radius 18, the pixel at x 0, y 30 has qx 17.5 and qy -11.5,
            // so its distance is -0.5: half a pixel inside the outline.
            double dist = out + std::min(std::max(qx, qy), 0.0) - radius;
            // The change from fill to border is one pixel wide: with a border of 3 it runs from
            // distance -3.5 to -2.5. The outer edge fades the same way, from -0.5 to 0.5.
            double to_border = std::clamp(dist + border_width + 0.5, 0.0, 1.0);
            uint32_t c = mix(fill, border, to_border);
            double cover = std::clamp(0.5 - dist, 0.0, 1.0);
            // Only alpha is scaled by the coverage; the colour stays whole because the blend mode
            // set below multiplies by alpha itself.
            uint32_t a = static_cast<uint32_t>(std::lround(((c >> 24) & 0xFF) * cover));
            px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                (c & 0xFFFFFF) | (a << 24);
        }
    }
    TexturePtr t(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h));
    if (!t) return nullptr;
    SDL_UpdateTexture(t.get(), nullptr, px.data(), w * 4);
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
    return t;
}

void copy_at(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect& dst, SDL_Color mod = {255, 255, 255, 255}) {
    if (!t) return;
    SDL_SetTextureColorMod(t, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(t, mod.a);
    SDL_RenderCopy(r, t, nullptr, &dst);
}

// A line of text centred in `box`; when too wide, its end is shown (where the caret is).
int draw_line(SDL_Renderer* r, const TextCache::Line& ln, const SDL_Rect& box, bool centred, SDL_Color c) {
    // The result is the x just past the text, where draw() puts the caret. A line with no texture
    // gives the box's left edge, or its middle when centred.
    if (!ln.texture) return box.x + (centred ? box.w / 2 : 0);
    int w = std::min(ln.width, box.w);
    SDL_Rect src{ln.width - w, 0, w, ln.height};
    SDL_Rect dst{centred ? box.x + (box.w - w) / 2 : box.x, box.y + (box.h - ln.height) / 2, w, ln.height};
    SDL_SetTextureColorMod(ln.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(ln.texture, c.a);
    SDL_RenderCopy(r, ln.texture, &src, &dst);
    return dst.x + dst.w;
}

// Removes one whole character, not one byte: continuation bytes, whose top bits are 10, go until
// the first byte has gone too. For the bytes C3 A9 that takes two rounds. An empty string stays
// empty.
void pop_utf8(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;  // stop after the first byte of the character
    }
}

void append_typed(std::string& s, std::string_view typed) {
    for (char c : typed) {
        if (c == '\n' || c == '\r' || c == '\t') continue;
        // The limit stops only the start of a new character. One begun at byte 200 is still
        // finished, so valid UTF-8 is never cut in half and the text can reach 203 bytes.
        if (s.size() >= kMaxTyped && (static_cast<unsigned char>(c) & 0xC0) != 0x80) return;
        s.push_back(c);
    }
}

}  // namespace

// The shapes have the sizes of the rectangles they are later copied to, so the corners are not
// stretched. If one cannot be made the result is false, and the others stay in place.
bool UiSkin::make(SDL_Renderer* renderer) {
    panel = rounded_rect(renderer, kPanel.w, kPanel.h, 26, 3, 0xF8161A2A, 0xFF5A6699);
    field = rounded_rect(renderer, kField.w, kField.h, 14, 2, 0xFF0B0D16, 0xFF8C96C8);
    // White so the buttons' states are colours laid over one shape.
    button = rounded_rect(renderer, kButtonWidth, kButtonHeight, 18, 3, 0xFFC8C8C8, 0xFFFFFFFF);
    return panel && field && button;
}

// Message, text and labels are copied, so the caller's views need not outlive the call, and labels
// set later do not change a panel already made.
DialogPanel::DialogPanel(Kind kind, std::string_view message, std::string_view text, int id,
                         const Labels& labels)
    : kind_(kind), message_(message), text_(text), labels_(labels), id_(id), selected_(!text_.empty()) {}

// This claims more than handle() acts on: key releases, text being composed, the wheel and raw
// finger events are wanted too, yet change nothing in the panel.
bool DialogPanel::wants(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: return true;
        default: return false;
    }
}

SDL_Rect DialogPanel::button_rect(Button b) const {
    // The centre is 600, so OK spans 615 to 815 and Cancel 385 to 585, while a message's single
    // button spans 500 to 700. Drawing and hit testing both use these rectangles, so they cannot
    // drift apart.
    int centre = kPanel.x + kPanel.w / 2;
    if (kind_ == Kind::message) return {centre - kButtonWidth / 2, kButtonTop, kButtonWidth, kButtonHeight};
    // OK on the right, where a thumb or the eye ends up after reading.
    int x = b == ok ? centre + 15 : centre - 15 - kButtonWidth;
    return {x, kButtonTop, kButtonWidth, kButtonHeight};
}

DialogPanel::Button DialogPanel::button_at(double x, double y) const {
    for (Button b : {ok, cancel_button}) {
        if (b == cancel_button && kind_ == Kind::message) continue;
        SDL_Rect r = button_rect(b);
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return b;
    }
    return none;
}

void DialogPanel::handle(const SDL_Event& e, const Letterbox& box) {
    // An answered panel ignores further events, so a second key or click cannot change the result
    // before it is collected.
    if (done_) return;
    double x = 0, y = 0;
    switch (e.type) {
        case SDL_TEXTINPUT:
            if (kind_ != Kind::prompt) break;
            if (selected_) text_.clear();
            selected_ = false;
            append_typed(text_, e.text.text);
            break;
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER: finish(true); break;
                // A message has only OK, so Escape confirms it; a prompt is cancelled.
                case SDLK_ESCAPE: finish(kind_ == Kind::message); break;
                case SDLK_BACKSPACE:
                    if (kind_ != Kind::prompt) break;
                    if (selected_) {
                        text_.clear();
                    } else {
                        pop_utf8(text_);
                    }
                    selected_ = false;
                    break;
                // Text is only ever changed at its end, so these keys move nothing and just drop
                // the selection.
                case SDLK_LEFT:
                case SDLK_RIGHT:
                case SDLK_HOME:
                case SDLK_END:
                    selected_ = false;  // keep the default and type on after it
                    break;
                case SDLK_v:
                    if (kind_ == Kind::prompt && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
                        char* clip = SDL_GetClipboardText();
                        // The old text goes only if the clipboard really delivered something. The
                        // paste passes through the same filter and limit as typing, and SDL's copy
                        // must be given back with SDL_free().
                        if (clip && selected_) text_.clear();
                        selected_ = false;
                        if (clip) append_typed(text_, clip);
                        SDL_free(clip);
                    }
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEMOTION:
            // Events carry window positions, while the buttons lie on the logical grid, so every
            // pointer position is converted before the test.
            window_to_logical(box, e.motion.x, e.motion.y, x, y);
            hover_ = button_at(x, y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            window_to_logical(box, e.button.x, e.button.y, x, y);
            // A press beside the buttons stores none, so sliding onto a button and letting go
            // there does nothing.
            pressed_ = hover_ = button_at(x, y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            window_to_logical(box, e.button.x, e.button.y, x, y);
            // Buttons act on release over the button that was pressed, like the game's own.
            if (pressed_ != none && button_at(x, y) == pressed_) finish(pressed_ == ok);
            pressed_ = none;
            break;
        default: break;
    }
}

void DialogPanel::draw(SDL_Renderer* r, TextCache& text, const UiSkin& skin) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    // Black at 120 of 255 leaves the picture behind at about 53 percent of its brightness.
    SDL_SetRenderDrawColor(r, 0, 0, 0, 120);
    SDL_RenderFillRect(r, nullptr);
    copy_at(r, skin.panel.get(), kPanel);

    // Wrapping is done once, on the first draw. The flag, not the texture, records it, so a failed
    // attempt is not repeated every frame.
    if (!message_made_) {
        message_texture_ =
            text.wrapped(engine::Font::impact, message_, kMessageWidth, message_w_, message_h_);
        message_made_ = true;
    }
    if (message_texture_) {
        // A prompt has 340 - 12 - 228 = 100 pixels for its message, a plain message 430 - 16 - 228
        // = 186. Taller text loses its lower part; a shorter plain message is centred in the
        // space.
        int room = (kind_ == Kind::prompt ? kField.y - 12 : kButtonTop - 16) - kMessageTop;
        int h = std::min(message_h_, room);
        int top = kind_ == Kind::prompt ? kMessageTop : kMessageTop + (room - h) / 2;
        SDL_Rect src{0, 0, message_w_, h};
        SDL_Rect dst{kMessageLeft + (kMessageWidth - message_w_) / 2, top, message_w_, h};
        SDL_RenderCopy(r, message_texture_.get(), &src, &dst);
    }

    if (kind_ == Kind::prompt) {
        copy_at(r, skin.field.get(), kField);
        // The text may run from 266 to 926 while the field ends at 950, which leaves room for the
        // caret after a full line.
        SDL_Rect inner{kField.x + 16, kField.y, kField.w - 40, kField.h};
        TextCache::Line typed = text.line(engine::Font::impact, text_);
        // The highlight is drawn before the text so that it lies behind it, and it is no wider
        // than the part of the line that shows.
        if (selected_ && typed.texture) {
            int h = text.height(engine::Font::impact);
            SDL_SetRenderDrawColor(r, 60, 90, 170, 255);
            SDL_Rect sel{inner.x - 3, kField.y + (kField.h - h) / 2, std::min(typed.width, inner.w) + 6, h};
            SDL_RenderFillRect(r, &sel);
        }
        int end = draw_line(r, typed, inner, false, {255, 255, 255, 255});
        // The caret is on for half a second, then off for half a second.
        if ((SDL_GetTicks() / 500) % 2 == 0) {
            int h = text.height(engine::Font::impact);
            SDL_SetRenderDrawColor(r, 255, 214, 90, 255);
            SDL_Rect caret{end + 2, kField.y + (kField.h - h) / 2 + 3, 3, std::max(h - 6, 10)};
            SDL_RenderFillRect(r, &caret);
        }
    }

    for (Button b : {ok, cancel_button}) {
        if (b == cancel_button && kind_ == Kind::message) continue;
        SDL_Rect rect = button_rect(b);
        // OK in the game's coin gold, Cancel in slate; lighter under the pointer, darker held.
        SDL_Color c = b == ok ? SDL_Color{236, 176, 40, 255} : SDL_Color{110, 120, 150, 255};
        // The cap matters for the gold: 236 * 1.15 is 271, which would wrap in a Uint8 and is held
        // at 255.
        auto shade = [&c](double k) {
            c = {static_cast<Uint8>(std::min(255.0, c.r * k)), static_cast<Uint8>(std::min(255.0, c.g * k)),
                 static_cast<Uint8>(std::min(255.0, c.b * k)), 255};
        };
        // Held wins over hovered, since a press sets both.
        if (pressed_ == b) {
            shade(0.75);
        } else if (hover_ == b) {
            shade(1.15);
        }
        copy_at(r, skin.button.get(), rect, c);
        SDL_Rect shadow{rect.x + 2, rect.y + 2, rect.w, rect.h};
        const std::string& label = b == ok ? labels_.ok : labels_.cancel;
        // The dark copy, two pixels down and right, goes first so that the white one covers it and
        // leaves only a shadow.
        draw_line(r, text.line(engine::Font::impact, label), shadow, true, {40, 40, 40, 255});
        draw_line(r, text.line(engine::Font::impact, label), rect, true, {255, 255, 255, 255});
    }
}

std::string SdlDialogs::prompt(std::string_view message, std::string_view fallback) {
    if (host_.offscreen()) {
        std::cout << "Prompt: " << message << "\nAnswer: " << fallback << std::endl;
        return std::string(fallback);
    }
    DialogPanel panel(DialogPanel::Kind::prompt, message, fallback, 0, labels_);
    SDL_StartTextInput();
    while (!panel.done()) {
        // Closing the window cancels the panel, which is what ends the loop in that case.
        if (!host_.modal_turn(panel)) panel.cancel();
    }
    // An asynchronous prompt may still be open and needs typed text, so input stops only when none
    // is left.
    if (pending_.empty()) SDL_StopTextInput();
    host_.dialog_closed();
    // A cancelled prompt returns the fallback, so the caller cannot tell it from a confirmed
    // default; prompt_async() does report the difference.
    return panel.confirmed() ? panel.text() : std::string(fallback);
}

int SdlDialogs::prompt_async(std::string_view message, std::string_view fallback) {
    int id = next_id_++;
    if (host_.offscreen()) {
        std::cout << "Prompt: " << message << "\nAnswer: " << fallback << std::endl;
        // The answer is queued before the caller has the id, and is picked up through
        // next_answer() like any other.
        answers_.push_back({id, 1, std::string(fallback)});
        return id;
    }
    pending_.push_back(
        std::make_unique<DialogPanel>(DialogPanel::Kind::prompt, message, fallback, id, labels_));
    SDL_StartTextInput();
    return id;
}

int SdlDialogs::capture_async(Device device) {
    int id = next_id_++;
    if (host_.offscreen()) {
        std::cout << "Press a key: nothing can be pressed here" << std::endl;
        answers_.push_back({id, 0, ""});
        return id;
    }
    // The replaced capture is answered as cancelled, so its id does not stay open.
    if (capture_.id >= 0) answers_.push_back({capture_.id, 0, ""});  // the newer one wins
    capture_ = {id, device};
    return id;
}

void SdlDialogs::captured(std::string_view name) {
    // With no capture waiting, a press is dropped without an answer.
    if (capture_.id < 0) return;
    answers_.push_back({capture_.id, name.empty() ? 0 : 1, std::string(name)});
    // Cleared before the host is told, so capturing() already returns null during dialog_closed().
    capture_ = {};
    host_.dialog_closed();
}

void SdlDialogs::message(std::string_view text) {
    if (host_.offscreen()) {
        std::cout << "Message: " << text << std::endl;
        return;
    }
    // The panel lives only in this call, so its id of 0 never reaches answers_. Text input is not
    // started, as a message takes no typing.
    DialogPanel panel(DialogPanel::Kind::message, text, "", 0, labels_);
    while (!panel.done()) {
        if (!host_.modal_turn(panel)) panel.cancel();
    }
    host_.dialog_closed();
}

void SdlDialogs::open_url(std::string_view url) {
    if (host_.offscreen()) {
        std::cout << "Open: " << url << std::endl;
        return;
    }
    // SDL needs a terminated string, which a view does not promise.
    std::string u(url);
    if (SDL_OpenURL(u.c_str()) != 0) std::cerr << "cannot open " << u << ": " << SDL_GetError() << "\n";
}

bool SdlDialogs::next_answer(engine::DialogAnswer& out) {
    // With nothing queued, out is left untouched.
    if (answers_.empty()) return false;
    out = std::move(answers_.front());
    answers_.pop_front();
    return true;
}

void SdlDialogs::settle() {
    // Only the front prompt can be done, as it is the one shown, so one answer at most is filed
    // per call.
    if (pending_.empty() || !pending_.front()->done()) return;
    const DialogPanel& p = *pending_.front();
    // A cancelled prompt carries no text: nothing was meant to be sent.
    answers_.push_back({p.id(), p.confirmed() ? 1 : 0, p.confirmed() ? p.text() : std::string()});
    // p refers to the panel destroyed here, so the answer has to be copied out first.
    pending_.pop_front();
    if (pending_.empty()) SDL_StopTextInput();
    host_.dialog_closed();
}

// Each panel owns its message texture, which goes with it. Prompts dropped this way file no
// answer.
void SdlDialogs::release() { pending_.clear(); }

}  // namespace sdl
