#pragma once
// Dialogs drawn in the game's own style: a dark rounded panel over the last game picture, the
// game's font, OK and Cancel. A modal dialog runs its own small event-and-draw loop (through the
// front end, which keeps handling the window and the gamepads meanwhile); the asynchronous prompt
// stays on screen while the game runs and takes the keyboard and the pointer until it is answered.
#include <SDL.h>

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "backend_sdl/sdl_handles.h"
#include "backend_sdl/sdl_input.h"
#include "backend_sdl/sdl_text.h"
#include "engine/dialogs.h"

namespace sdl {

// The panel's shapes, made once per renderer.
struct UiSkin {
    TexturePtr panel, field, button;
    bool make(SDL_Renderer* renderer);
};

class DialogPanel {
public:
    enum class Kind { prompt, message };
    struct Labels {
        std::string ok = "OK", cancel = "Cancel";  // until the game gives its own
    };
    DialogPanel(Kind kind, std::string_view message, std::string_view text, int id, const Labels& labels);

    // Keys, typed text, the mouse and touches (which arrive as the mouse).
    static bool wants(const SDL_Event& e);
    void handle(const SDL_Event& e, const Letterbox& box);
    // Draws into the current target, on the 1200x720 grid.
    void draw(SDL_Renderer* renderer, TextCache& text, const UiSkin& skin);

    bool done() const { return done_; }
    bool confirmed() const { return confirmed_; }
    void cancel() { done_ = true, confirmed_ = false; }
    const std::string& text() const { return text_; }
    int id() const { return id_; }
    Kind kind() const { return kind_; }

private:
    enum Button { none = -1, ok = 0, cancel_button = 1 };
    Button button_at(double x, double y) const;
    SDL_Rect button_rect(Button b) const;
    void finish(bool confirmed) { done_ = true, confirmed_ = confirmed; }

    Kind kind_;
    std::string message_, text_;
    Labels labels_;
    int id_;
    bool done_ = false, confirmed_ = false;
    // The default starts out selected: typing replaces it, Enter keeps it.
    bool selected_ = false;
    Button hover_ = none, pressed_ = none;
    TexturePtr message_texture_;
    int message_w_ = 0, message_h_ = 0;
    bool message_made_ = false;
};

// What the dialogs need from the front end.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual bool offscreen() const = 0;
    // One turn of a modal dialog's loop: waits a little for events, keeps the window and the pads
    // going, hands the rest to `panel`, then shows the last game picture with the panel over it.
    // Returns false once the user has closed the window.
    virtual bool modal_turn(DialogPanel& panel) = 0;
    // A dialog has gone: keys still held from answering it must not reach the game.
    virtual void dialog_closed() = 0;
};

class SdlDialogs final : public engine::Dialogs {
public:
    explicit SdlDialogs(DialogHost& host) : host_(host) {}
    std::string prompt(std::string_view message, std::string_view fallback) override;
    int prompt_async(std::string_view message, std::string_view fallback) override;
    void message(std::string_view text) override;
    int capture_async(Device device) override;
    void open_url(std::string_view url) override;
    bool next_answer(engine::DialogAnswer& out) override;
    void set_button_labels(std::string_view ok, std::string_view cancel) override {
        labels_ = {std::string(ok), std::string(cancel)};
    }

    // The asynchronous prompt on screen, if any; the front end feeds it events and draws it.
    DialogPanel* showing() { return pending_.empty() ? nullptr : pending_.front().get(); }
    // Files the answer of the prompt on screen once it is done, and shows the next one.
    void settle();
    // The key or pad button being waited for, if any: the front end hands it the next press.
    struct Capture {
        int id = -1;
        Device device = Device::keyboard;
    };
    const Capture* capturing() const { return capture_.id >= 0 ? &capture_ : nullptr; }
    // The press it waited for (an empty name cancels).
    void captured(std::string_view name);
    // Frees the textures; the renderer is about to go.
    void release();

private:
    DialogHost& host_;
    std::deque<std::unique_ptr<DialogPanel>> pending_;
    std::deque<engine::DialogAnswer> answers_;
    int next_id_ = 1;
    Capture capture_;
    DialogPanel::Labels labels_;
};

}  // namespace sdl
