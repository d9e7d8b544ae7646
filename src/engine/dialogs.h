#pragma once
// Dialogs the game can put up: a modal prompt, a prompt answered later, a message box, and opening a
// web page. Headless runs answer at once with the default and print what was asked.
#include <string>
#include <string_view>

namespace engine {

struct DialogAnswer {
    int id = -1;
    int status = 0;  // 1 the user confirmed, 0 cancelled
    std::string text;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Blocks until the user answers; cancelling gives the default back.
    virtual std::string prompt(std::string_view message, std::string_view fallback) = 0;
    // Returns an id at once; the answer reaches every entity with a dialog handler in a later frame.
    virtual int prompt_async(std::string_view message, std::string_view fallback) = 0;
    // Returns an id at once and waits for the next key (or pad button) the player presses, whose
    // name comes back as the answer's text, as the front end's bindings name it; Escape cancels.
    // The key pressed reaches nothing else. -1 where nothing can be pressed.
    enum class Device { keyboard, pad };
    virtual int capture_async(Device /*device*/) { return -1; }
    // Blocks until dismissed.
    virtual void message(std::string_view text) = 0;
    virtual void open_url(std::string_view url) = 0;
    // The words on the dialogs' two buttons, in the game's language.
    virtual void set_button_labels(std::string_view /*ok*/, std::string_view /*cancel*/) {}
    // Answers of asynchronous prompts ready to be delivered; returns false when there is none.
    virtual bool next_answer(DialogAnswer& out) = 0;
};

}  // namespace engine
