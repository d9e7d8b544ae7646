#include "backend_sdl/sdl_frontend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <iostream>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "backend_sdl/sdl_atlas.h"
#include "backend_sdl/sdl_bindings.h"
#include "backend_sdl/sdl_canvas.h"
#include "backend_sdl/sdl_dialogs.h"
#include "backend_sdl/sdl_handles.h"
#include "backend_sdl/sdl_input.h"
#include "backend_sdl/sdl_text.h"
#include "engine/files.h"

namespace sdl {

namespace {

constexpr int kSampleRate = 44100;
// The queue is kept short so a sound starts when its frame is shown: a frame's samples are dropped
// once the device is this far behind, and a queue that ran dry is restarted with a little silence
// so the next frame's jitter does not click.
constexpr Uint32 kMaxQueuedBytes = kSampleRate * 2 / 10;  // 100 ms of mono 16-bit
constexpr size_t kLeadSamples = kSampleRate / 30;         // 33 ms
constexpr Sint16 kStickThreshold = 16000;                 // half way: the stick counts as the pad's cross

using engine::Key;
using engine::PadButton;

// Whether an OpenGL renderer draws through a software rasteriser: the name OpenGL gives its renderer.
bool on_software_rasteriser(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::string_view(info.name).rfind("opengl", 0) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
    if (!name) return false;
    std::string_view n(reinterpret_cast<const char*>(name));
    for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (n.find(soft) != std::string_view::npos) return true;
    }
    return false;
}

struct ControllerDeleter {
    void operator()(SDL_GameController* p) const { SDL_GameControllerClose(p); }
};
using ControllerPtr = std::unique_ptr<SDL_GameController, ControllerDeleter>;

// A press and its release may both arrive between two frames (a quick tap): the release is then
// held back one frame, so the game still sees the pointer go down.
struct PointerTrack {
    bool down = false;
    bool pressed_this_poll = false;
    bool release_pending = false;
    double x = 0, y = 0;
};

class SdlFrontend final : public engine::Frontend, private DialogHost {
public:
    explicit SdlFrontend(const engine::SpriteBank& sprites)
        : sprites_(sprites), dialogs_(*this), bindings_(make_bindings(engine::Settings{})) {}
    ~SdlFrontend() override;
    bool init(const FrontendOptions& options, std::string& error);

    bool poll(engine::RawInput& raw) override;
    engine::Canvas& canvas() override { return *canvas_; }
    engine::Dialogs& dialogs() override { return dialogs_; }
    bool queue_audio(const std::vector<int16_t>& samples) override;
    void apply_settings(const engine::Settings& settings) override;
    bool take_window_switch(bool& fullscreen) override {
        if (!switched_) return false;
        fullscreen = *switched_;
        switched_.reset();
        return true;
    }
    bool screenshot(const std::string& path, std::string& error) override;

private:
    // DialogHost
    bool offscreen() const override { return offscreen_; }
    bool modal_turn(DialogPanel& panel) override;
    void dialog_closed() override;

    bool init_window(const FrontendOptions& options, std::string& error);
    void open_audio();
    void present(DialogPanel* overlay);
    // Draws the frames straight into the window when nothing is gained by the picture in between:
    // the software renderer, a window of the game's size and no prompt over the frame.
    void choose_target();
    Letterbox window_box() const;
    // Quitting, the window, fullscreen and the gamepads: handled whatever else is going on.
    bool system_event(const SDL_Event& e);
    void device_event(const SDL_Event& e);
    void pad_added(int device_index);
    void pad_removed(SDL_JoystickID instance);
    void release_latched();
    // The press a capture waits for; true when the event was taken.
    bool capture_event(const SDL_Event& e);
    void set_fullscreen(bool full);

    const engine::SpriteBank& sprites_;
    bool offscreen_ = false;
    Uint32 subsystems_ = 0;
    bool quit_ = false;
    WindowPtr window_;
    SurfacePtr surface_;  // the picture when there is no window
    RendererPtr renderer_;
    TexturePtr picture_, compose_;
    bool software_ = false;          // SDL's software renderer draws in the window
    bool direct_ = false;            // this frame is drawn straight into the window, not into `picture_`
    bool frame_in_picture_ = false;  // a direct frame was copied into `picture_` for a dialog over it
    SpriteAtlas atlas_;
    TextCache text_;
    UiSkin skin_;
    std::optional<bool> switched_;  // the player's own switch of the window, not yet taken
    bool skin_tried_ = false;
    std::unique_ptr<SdlCanvas> canvas_;
    SdlDialogs dialogs_;

    SDL_AudioDeviceID audio_ = 0;

    PadSlots pad_slots_;
    std::array<ControllerPtr, engine::kPadSlots> pads_;
    PointerTrack mouse_;
    FingerIds finger_ids_;
    std::map<int, PointerTrack> fingers_;  // by the finger's number
    std::bitset<engine::kKeyCount> suppressed_;
    std::array<std::bitset<engine::kPadButtonCount>, engine::kPadSlots> pad_suppressed_{};
    Bindings bindings_;
    bool whole_steps_ = false;
    bool focused_ = true;
};

SdlFrontend::~SdlFrontend() {
    if (audio_) SDL_CloseAudioDevice(audio_);
    for (auto& p : pads_) p.reset();
    dialogs_.release();
    canvas_.reset();
    skin_ = UiSkin{};
    atlas_ = SpriteAtlas{};
    compose_.reset();
    picture_.reset();
    renderer_.reset();
    surface_.reset();
    window_.reset();
    if (subsystems_) SDL_QuitSubSystem(subsystems_);
}

bool SdlFrontend::init(const FrontendOptions& options, std::string& error) {
    offscreen_ = options.offscreen;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, offscreen_ ? "1" : "0");
    if (offscreen_) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
            error = std::string("cannot start SDL: ") + SDL_GetError();
            return false;
        }
        subsystems_ = SDL_INIT_EVENTS;
        surface_.reset(
            SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_RGB888));
        if (surface_) renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
        if (!renderer_) {
            error = std::string("cannot make the off-screen picture: ") + SDL_GetError();
            return false;
        }
    } else if (!init_window(options, error)) {
        return false;
    }

    if (!atlas_.build(renderer_.get(), sprites_, error)) return false;
    std::vector<std::string> problems;
    text_.open(renderer_.get(), problems);
    for (const auto& p : problems) std::cerr << p << "\n";
    if (!offscreen_) open_audio();
    if (!offscreen_) SDL_StopTextInput();  // on until a prompt asks for it, or an input method pops up

    canvas_ = std::make_unique<SdlCanvas>(renderer_.get(), picture_.get(), sprites_, atlas_, text_, [this] {
        dialogs_.settle();
        present(dialogs_.showing());
    });
    return true;
}

bool SdlFrontend::init_window(const FrontendOptions& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    subsystems_ = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) subsystems_ |= SDL_INIT_GAMECONTROLLER;
    window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kScreenWidth, kScreenHeight, SDL_WINDOW_RESIZABLE));
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_.get(), kScreenWidth / 4, kScreenHeight / 4);
    if (options.renderer != RendererChoice::software) {
        renderer_.reset(SDL_CreateRenderer(
            window_.get(), -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE));
        if (renderer_ && options.renderer == RendererChoice::automatic &&
            on_software_rasteriser(renderer_.get()))
            renderer_.reset();
    }
    if (!renderer_) {
        // Into the window's own pixels, not into a texture of an OpenGL renderer behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_.reset(
            SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
    }
    if (!renderer_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    for (TexturePtr* t : {&picture_, &compose_}) {
        t->reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   kScreenWidth, kScreenHeight));
        if (!*t) {
            error = std::string("cannot make the off-screen picture: ") + SDL_GetError();
            return false;
        }
        // The picture is stretched to the window: smooth, because the art is already scaled up.
        SDL_SetTextureScaleMode(t->get(), SDL_ScaleModeLinear);
        SDL_SetRenderTarget(renderer_.get(), t->get());
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
    }
    SDL_SetRenderTarget(renderer_.get(), nullptr);
    return true;
}

void SdlFrontend::open_audio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    subsystems_ |= SDL_INIT_AUDIO;
    // The dummy driver plays nothing: treat it as no device, so the game stops mixing.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || std::string_view(driver) == "dummy" || std::string_view(driver) == "disk") return;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_) SDL_PauseAudioDevice(audio_, 0);
}

bool SdlFrontend::queue_audio(const std::vector<int16_t>& samples) {
    if (!audio_) return false;
    Uint32 queued = SDL_GetQueuedAudioSize(audio_);
    if (queued > kMaxQueuedBytes) return true;
    if (queued == 0) {
        static const std::vector<int16_t> lead(kLeadSamples, 0);
        SDL_QueueAudio(audio_, lead.data(), static_cast<Uint32>(lead.size() * sizeof(int16_t)));
    }
    if (!samples.empty()) {
        SDL_QueueAudio(audio_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
    }
    return true;
}

Letterbox SdlFrontend::window_box() const {
    if (!window_) return {};
    int w = 0, h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    return fit_letterbox(w, h, whole_steps_);
}

void SdlFrontend::choose_target() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    direct_ = software_ && w == kScreenWidth && h == kScreenHeight && !dialogs_.showing();
    frame_in_picture_ = false;
    canvas_->set_picture(direct_ ? nullptr : picture_.get());
}

void SdlFrontend::present(DialogPanel* overlay) {
    if (canvas_) canvas_->flush_fill();  // a frame shown in the middle (a modal dialog) has its fill
    if (offscreen_) {
        SDL_RenderFlush(renderer_.get());  // the frame is finished in the picture, not queued
        return;
    }
    SDL_Renderer* r = renderer_.get();
    if (direct_ && !overlay) {
        SDL_RenderPresent(r);  // the frame is in the window already
        return;
    }
    if (direct_ && !frame_in_picture_) {
        // A dialog over a frame drawn in the window: the frame goes into the picture once, and the
        // dialog is composed over it as over any other frame.
        std::vector<Uint32> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight);
        SDL_SetRenderTarget(r, nullptr);
        if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kScreenWidth * 4) == 0)
            SDL_UpdateTexture(picture_.get(), nullptr, pixels.data(), kScreenWidth * 4);
        frame_in_picture_ = true;
    }
    SDL_Texture* shown = picture_.get();
    if (overlay) {
        if (!skin_tried_) {
            skin_.make(r);  // a shape that cannot be made is left out; the panel still works
            skin_tried_ = true;
        }
        SDL_SetRenderTarget(r, compose_.get());
        SDL_RenderCopy(r, picture_.get(), nullptr, nullptr);
        overlay->draw(r, text_, skin_);
        shown = compose_.get();
    }
    SDL_SetRenderTarget(r, nullptr);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    Letterbox box = fit_letterbox(w, h, whole_steps_);
    SDL_Rect dst{static_cast<int>(std::lround(box.x)), static_cast<int>(std::lround(box.y)),
                 static_cast<int>(std::lround(kScreenWidth * box.scale)),
                 static_cast<int>(std::lround(kScreenHeight * box.scale))};
    // The picture is opaque: only the bars beside or above and below it are cleared.
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    const SDL_Rect bars[] = {{0, 0, dst.x, h},
                             {dst.x + dst.w, 0, w - dst.x - dst.w, h},
                             {0, 0, w, dst.y},
                             {0, dst.y + dst.h, w, h - dst.y - dst.h}};
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(r, &bar);
    }
    SDL_RenderCopy(r, shown, nullptr, &dst);
    SDL_RenderPresent(r);
}

bool SdlFrontend::system_event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: quit_ = true; return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
            return true;
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            bool alt_enter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
            if ((k == SDLK_F11 || alt_enter) && window_) {
                // The Enter of Alt+Enter is not the game's, even if Alt is let go first.
                if (alt_enter) suppressed_.set(static_cast<size_t>(Key::enter));
                if (!e.key.repeat) {
                    switched_ = !(SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN);
                    set_fullscreen(*switched_);
                }
                return true;
            }
            return false;
        }
        case SDL_CONTROLLERDEVICEADDED: pad_added(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: pad_removed(e.cdevice.which); return true;
        default: return false;
    }
}

void SdlFrontend::set_fullscreen(bool full) {
    if (window_) SDL_SetWindowFullscreen(window_.get(), full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlFrontend::apply_settings(const engine::Settings& settings) {
    bindings_ = make_bindings(settings);
    whole_steps_ = settings.integer_scaling;
    if (!window_) return;
    bool full = SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN;
    if (full != settings.fullscreen) set_fullscreen(settings.fullscreen);
    // Whole steps keep the art's pixels sharp; a fitted picture is smoothed.
    SDL_ScaleMode mode = whole_steps_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    for (TexturePtr* t : {&picture_, &compose_}) {
        if (*t) SDL_SetTextureScaleMode(t->get(), mode);
    }
}

bool SdlFrontend::capture_event(const SDL_Event& e) {
    const SdlDialogs::Capture* c = dialogs_.capturing();
    if (!c) return false;
    bool pad = c->device == engine::Dialogs::Device::pad;
    if (e.type == SDL_KEYDOWN) {
        if (e.key.repeat) return true;
        SDL_Scancode code = e.key.keysym.scancode;
        if (code == SDL_SCANCODE_ESCAPE || pad) {
            dialogs_.captured("");
        } else if (const char* name = SDL_GetScancodeName(code); name && *name) {
            dialogs_.captured(name);
        }
        return true;
    }
    if (e.type == SDL_CONTROLLERBUTTONDOWN && pad) {
        auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
        if (const char* name = SDL_GameControllerGetStringForButton(button)) dialogs_.captured(name);
        return true;
    }
    // A click or a touch elsewhere gives up; the rest of the devices wait.
    if (e.type == SDL_MOUSEBUTTONDOWN) dialogs_.captured("");
    return e.type == SDL_KEYUP || e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_MOUSEBUTTONDOWN ||
           e.type == SDL_MOUSEBUTTONUP;
}

void SdlFrontend::pad_added(int device_index) {
    ControllerPtr pad(SDL_GameControllerOpen(device_index));
    if (!pad) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.get()));
    if (pad_slots_.slot_of(id) >= 0) return;  // already ours; dropping this handle keeps the first
    int slot = pad_slots_.attach(id);
    if (slot >= 0) pads_[static_cast<size_t>(slot)] = std::move(pad);
}

void SdlFrontend::pad_removed(SDL_JoystickID instance) {
    int slot = pad_slots_.detach(instance);
    if (slot >= 0) pads_[static_cast<size_t>(slot)].reset();
}

void SdlFrontend::device_event(const SDL_Event& e) {
    Letterbox box = window_box();
    auto press = [](PointerTrack& p, double x, double y) {
        if (!p.down) p.pressed_this_poll = true;
        p.down = true;
        p.release_pending = false;
        p.x = x, p.y = y;
    };
    auto lift = [](PointerTrack& p) {
        if (p.pressed_this_poll) {
            p.release_pending = true;
        } else {
            p.down = false;
        }
    };
    double x = 0, y = 0;
    switch (e.type) {
        case SDL_MOUSEMOTION: window_to_logical(box, e.motion.x, e.motion.y, mouse_.x, mouse_.y); break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive here too, as the mouse: the first finger is the mouse.
            if (e.button.button != SDL_BUTTON_LEFT) break;
            window_to_logical(box, e.button.x, e.button.y, x, y);
            press(mouse_, x, y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            window_to_logical(box, e.button.x, e.button.y, mouse_.x, mouse_.y);
            lift(mouse_);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION: {
            int w = 0, h = 0;
            if (window_) SDL_GetWindowSize(window_.get(), &w, &h);
            window_to_logical(box, e.tfinger.x * w, e.tfinger.y * h, x, y);
            if (e.type == SDL_FINGERDOWN) {
                press(fingers_[finger_ids_.press(e.tfinger.fingerId)], x, y);
            } else if (int n = finger_ids_.find(e.tfinger.fingerId); n > 0) {
                fingers_[n].x = x, fingers_[n].y = y;
            }
            break;
        }
        case SDL_FINGERUP:
            if (int n = finger_ids_.find(e.tfinger.fingerId); n > 0) {
                lift(fingers_[n]);
                if (!fingers_[n].down) {
                    finger_ids_.lift(e.tfinger.fingerId);
                    fingers_.erase(n);
                }
            }
            break;
        default: break;
    }
}

void SdlFrontend::release_latched() {
    mouse_.pressed_this_poll = false;
    if (mouse_.release_pending) mouse_.down = mouse_.release_pending = false;
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        PointerTrack& p = it->second;
        p.pressed_this_poll = false;
        if (p.release_pending) {
            // Its number is free again only now that the game has seen it lift.
            finger_ids_.forget_number(it->first);
            it = fingers_.erase(it);
        } else {
            ++it;
        }
    }
}

bool SdlFrontend::poll(engine::RawInput& raw) {
    release_latched();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (system_event(e)) continue;
        if (capture_event(e)) continue;
        if (DialogPanel* p = dialogs_.showing(); p && DialogPanel::wants(e)) {
            p->handle(e, window_box());
            continue;
        }
        device_event(e);
    }
    dialogs_.settle();
    if (!offscreen_) choose_target();

    raw = engine::RawInput{};
    raw.window_width = kScreenWidth;
    raw.window_height = kScreenHeight;
    if (quit_) return false;
    if (offscreen_) return true;

    raw.focused = focused_;
    raw.mouse_x = mouse_.x;
    raw.mouse_y = mouse_.y;
    if (dialogs_.showing() || dialogs_.capturing()) {
        // The prompt on screen has the keyboard and the pointer; the pads stay connected.
        for (size_t i = 0; i < pads_.size(); ++i) raw.pads[i].connected = pads_[i] != nullptr;
        return true;
    }

    const Uint8* held = SDL_GetKeyboardState(nullptr);
    bool alt = SDL_GetModState() & KMOD_ALT;
    std::bitset<engine::kKeyCount> now;
    for (const auto& [code, key] : bindings_.keys) {
        if (held[code]) now.set(static_cast<size_t>(key));
    }
    suppressed_ &= now;                                   // a key let go is the game's again
    if (alt) now.reset(static_cast<size_t>(Key::enter));  // Alt+Enter is the fullscreen switch
    raw.keys = now & ~suppressed_;

    for (size_t i = 0; i < pads_.size(); ++i) {
        SDL_GameController* pad = pads_[i].get();
        if (!pad) continue;
        engine::PadRaw& out = raw.pads[i];
        out.connected = true;
        for (const auto& [button, b] : bindings_.pad) {
            if (SDL_GameControllerGetButton(pad, button)) out.held.set(static_cast<size_t>(b));
        }
        Sint16 sx = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        Sint16 sy = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        if (sx < -kStickThreshold) out.held.set(static_cast<size_t>(PadButton::dpad_left));
        if (sx > kStickThreshold) out.held.set(static_cast<size_t>(PadButton::dpad_right));
        if (sy < -kStickThreshold) out.held.set(static_cast<size_t>(PadButton::dpad_up));
        if (sy > kStickThreshold) out.held.set(static_cast<size_t>(PadButton::dpad_down));
        pad_suppressed_[i] &= out.held;  // a button let go is the game's again
        out.held &= ~pad_suppressed_[i];
    }

    if (mouse_.down) raw.pointers.push_back({0, mouse_.x, mouse_.y});
    for (const auto& [n, p] : fingers_) {
        if (p.down) raw.pointers.push_back({n, p.x, p.y});
    }
    return true;
}

bool SdlFrontend::modal_turn(DialogPanel& panel) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 15)) {
        do {
            if (system_event(e)) continue;
            if (DialogPanel::wants(e)) {
                panel.handle(e, window_box());
            }
        } while (!panel.done() && SDL_PollEvent(&e));
    }
    if (quit_) return false;
    present(&panel);
    return true;
}

void SdlFrontend::dialog_closed() {
    const Uint8* held = SDL_GetKeyboardState(nullptr);
    for (const auto& [code, key] : bindings_.keys) {
        if (held[code]) suppressed_.set(static_cast<size_t>(key));
    }
    for (size_t i = 0; i < pads_.size(); ++i) {
        if (!pads_[i]) continue;
        for (const auto& [button, b] : bindings_.pad) {
            if (SDL_GameControllerGetButton(pads_[i].get(), button))
                pad_suppressed_[i].set(static_cast<size_t>(b));
        }
    }
    // The click or tap that answered belongs to the dialog; the game starts from no pointer down.
    mouse_.down = mouse_.pressed_this_poll = mouse_.release_pending = false;
    fingers_.clear();
    finger_ids_.clear();
    // A dialog opened from a drawing handler leaves the frame to go on where it was.
    if (direct_) {
        SDL_SetRenderTarget(renderer_.get(), nullptr);
        if (frame_in_picture_) SDL_RenderCopy(renderer_.get(), picture_.get(), nullptr, nullptr);
        frame_in_picture_ = false;
    } else {
        SDL_SetRenderTarget(renderer_.get(), picture_.get());
    }
}

bool SdlFrontend::screenshot(const std::string& path, std::string& error) {
    SurfacePtr shot(
        SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 24, SDL_PIXELFORMAT_RGB24));
    if (!shot) {
        error = SDL_GetError();
        return false;
    }
    if (canvas_) canvas_->flush_fill();
    SDL_SetRenderTarget(renderer_.get(), direct_ ? nullptr : picture_.get());
    if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) !=
        0) {
        error = std::string("cannot read the picture: ") + SDL_GetError();
        return false;
    }
    // Encoded in memory and written by us, so that a full disk or a failing write is not lost in a
    // buffer that is closed unchecked.
    std::string png;
    SDL_RWops* out = SDL_AllocRW();
    if (!out) {
        error = SDL_GetError();
        return false;
    }
    out->hidden.unknown.data1 = &png;
    out->size = [](SDL_RWops*) -> Sint64 { return -1; };
    out->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    out->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    out->write = [](SDL_RWops* rw, const void* bytes, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(rw->hidden.unknown.data1)
            ->append(static_cast<const char*>(bytes), size * count);
        return count;
    };
    out->close = [](SDL_RWops* rw) -> int {
        SDL_FreeRW(rw);
        return 0;
    };
    if (IMG_SavePNG_RW(shot.get(), out, 1) != 0) {
        error = std::string("cannot encode the picture: ") + IMG_GetError();
        return false;
    }
    if (!engine::write_whole_file(path, png, error)) {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace

VideoStart::VideoStart() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    for (Uint32 part : {Uint32{SDL_INIT_VIDEO | SDL_INIT_EVENTS}, Uint32{SDL_INIT_GAMECONTROLLER}}) {
        if (SDL_InitSubSystem(part) == 0) subsystems_ |= part;
    }
}

VideoStart::~VideoStart() {
    if (subsystems_) SDL_QuitSubSystem(subsystems_);
}

std::unique_ptr<engine::Frontend> make_frontend(const engine::SpriteBank& sprites,
                                                const FrontendOptions& options, std::string& error) {
    auto f = std::make_unique<SdlFrontend>(sprites);
    if (!f->init(options, error)) return nullptr;
    return f;
}

}  // namespace sdl
