// The windowed front end under SDL's dummy video and audio drivers: the picture behind the window,
// pointers from events, dialogs answered from the keyboard, and closing.
#ifdef NR_HAVE_SDL

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "backend_sdl/sdl_frontend.h"

namespace {

// Each test gets a front end of its own with default options. Events pushed by the helpers wait in
// SDL's queue until poll or a modal dialog reads them, so a test pushes first and then calls.
class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads these hints when it starts a subsystem, so they come before make_frontend.
        // Override priority makes them win over driver names set in the environment, which would
        // otherwise open a real window.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        std::string error;
        fe_ = sdl::make_frontend(bank_, sdl::FrontendOptions{}, error);
        if (!fe_) GTEST_SKIP() << "no dummy video driver: " << error;
        engine::RawInput raw;
        // Emptying the queue here lets a test's first poll see just the events the test pushed.
        fe_->poll(raw);  // the window's own start-up events
    }

    static void push(SDL_Event e) { SDL_PushEvent(&e); }
    static void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        push(e);
    }
    static void typed(const char* s) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event holds a fixed array, so longer text is cut to fit and still ends in a zero.
        SDL_strlcpy(e.text.text, s, sizeof e.text.text);
        push(e);
    }
    static void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x, e.button.y = y;
        push(e);
    }

    // Declared before fe_, so it is destroyed after the front end that was made with it.
    engine::SpriteBank bank_;
    std::unique_ptr<engine::Frontend> fe_;
};

TEST_F(SdlWindow, DrawsIntoThePictureTheScreenshotReads) {
    std::vector<int16_t> samples(735, 0);
    EXPECT_FALSE(fe_->queue_audio(samples));  // the dummy driver is no device
    engine::Canvas& c = fe_->canvas();
    c.begin_frame(0, 0, 1200, 720);
    c.fill_rect(0, 0, 1200, 720, 0x102030, 1);
    c.end_frame();
    std::string path = ::testing::TempDir() + "sdl_window_test.png";
    std::string error;
    EXPECT_TRUE(fe_->screenshot(path, error)) << error;
    std::remove(path.c_str());
}

// A window of the game's size with the software renderer is drawn into straight; the screenshot
// still holds the last frame, and the frame before leaves nothing behind.
TEST_F(SdlWindow, TheScreenshotHoldsTheLastFrameDrawn) {
    engine::Canvas& c = fe_->canvas();
    std::string path = ::testing::TempDir() + "sdl_window_last.png";
    // Two frames in different colours: had the first one lingered, the centre would read 0x102030.
    // The red corner belongs to the second frame alone.
    for (engine::Colour colour : {0x102030u, 0x405060u}) {
        engine::RawInput raw;
        fe_->poll(raw);
        c.begin_frame(0, 0, 1200, 720);
        c.fill_rect(0, 0, 1200, 720, colour, 1);
        if (colour == 0x405060u) c.fill_rect(0, 0, 100, 100, 0xFF0000, 1);
        c.end_frame();
    }
    std::string error;
    ASSERT_TRUE(fe_->screenshot(path, error)) << error;
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    // The PNG may load in another pixel layout. RGB888 has four bytes a pixel with an unused top
    // byte, hence the Uint32 reads and the mask.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGB888, 0);
    auto at = [&](int x, int y) {
        // The pitch is in bytes and may include padding, so a quarter of it is the step from row
        // to row in pixels.
        return static_cast<const Uint32*>(rgb->pixels)[y * rgb->pitch / 4 + x] & 0xFFFFFF;
    };
    EXPECT_EQ(at(600, 360), 0x405060u);
    EXPECT_EQ(at(50, 50), 0xFF0000u);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(shot);
    std::remove(path.c_str());
}

TEST_F(SdlWindow, AQuickTapIsSeenForOneFrameAndFingersAreExtraPointers) {
    mouse(SDL_MOUSEBUTTONDOWN, 300, 200);
    mouse(SDL_MOUSEBUTTONUP, 300, 200);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 77;
    // SDL gives finger positions as fractions of the window: 0.5 of 1200 is 600 and 0.25 of 720 is
    // 180, the point expected below.
    f.tfinger.x = 0.5f, f.tfinger.y = 0.25f;
    push(f);
    engine::RawInput raw;
    ASSERT_TRUE(fe_->poll(raw));
    EXPECT_EQ(raw.window_width, 1200);
    EXPECT_EQ(raw.window_height, 720);
    ASSERT_EQ(raw.pointers.size(), 2u);
    EXPECT_EQ(raw.pointers[0], (engine::PointerRaw{0, 300, 200}));
    EXPECT_EQ(raw.pointers[1], (engine::PointerRaw{1, 600, 180}));
    ASSERT_TRUE(fe_->poll(raw));
    ASSERT_EQ(raw.pointers.size(), 1u);  // the tap's release, held back a frame, lands now
    // The finger keeps id 1 although it is now first in the list; a pointer is known by its id,
    // not its place.
    EXPECT_EQ(raw.pointers[0].id, 1);
    EXPECT_EQ(raw.mouse_x, 300);
    f.type = SDL_FINGERUP;
    push(f);
    ASSERT_TRUE(fe_->poll(raw));
    EXPECT_TRUE(raw.pointers.empty());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // A false return from poll is how the front end says that the window was closed.
    EXPECT_FALSE(fe_->poll(raw));
}

// F11 and Alt+Enter switch the window and tell the game once, so that its settings can follow.
TEST_F(SdlWindow, TheWindowSwitchIsToldOnce) {
    bool full = false;
    engine::RawInput raw;
    EXPECT_FALSE(fe_->take_window_switch(full));
    key(SDLK_F11);
    ASSERT_TRUE(fe_->poll(raw));
    ASSERT_TRUE(fe_->take_window_switch(full));
    EXPECT_TRUE(full);
    EXPECT_FALSE(fe_->take_window_switch(full)) << "told once";
    SDL_Event alt_enter{};
    alt_enter.type = SDL_KEYDOWN;
    alt_enter.key.keysym.sym = SDLK_RETURN;
    alt_enter.key.keysym.mod = KMOD_LALT;
    push(alt_enter);
    ASSERT_TRUE(fe_->poll(raw));
    EXPECT_TRUE(fe_->take_window_switch(full));
}

TEST_F(SdlWindow, ModalDialogsAnswerFromTheKeyboard) {
    engine::Dialogs& d = fe_->dialogs();
    // The answer is queued before the call because prompt reads events itself and returns only
    // once it is answered.
    typed("7");
    typed("0");
    key(SDLK_RETURN);
    EXPECT_EQ(d.prompt("On which port should the server listen?", "6510"),
              "70");  // typing replaces the default
    // End puts the caret after the default instead of replacing it: 6510 becomes 65101, and two
    // backspaces leave 651.
    key(SDLK_END);
    typed("1");
    key(SDLK_BACKSPACE);
    key(SDLK_BACKSPACE);
    key(SDLK_RETURN);
    EXPECT_EQ(d.prompt("port?", "6510"), "651");
    typed("x");
    key(SDLK_ESCAPE);
    EXPECT_EQ(d.prompt("port?", "6510"), "6510");  // cancelled: the default
    key(SDLK_RETURN);
    // message returns nothing to check; that the call comes back at all shows that Return, and
    // then the click, closed it.
    d.message("Could not start server! Check your network configuration!");
    mouse(SDL_MOUSEBUTTONDOWN, 600, 450);  // the OK button
    mouse(SDL_MOUSEBUTTONUP, 600, 450);
    d.message("click OK");
}

TEST_F(SdlWindow, TheAsynchronousPromptTakesTheDevicesUntilAnswered) {
    engine::Dialogs& d = fe_->dialogs();
    int id = d.prompt_async("Send a chat message:", "");
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    typed("hi");
    engine::RawInput raw;
    ASSERT_TRUE(fe_->poll(raw));
    EXPECT_TRUE(raw.pointers.empty());
    engine::DialogAnswer a;
    // Typed text alone is no answer; one is ready only after Return or Escape has been polled.
    EXPECT_FALSE(d.next_answer(a));
    fe_->canvas().begin_frame(0, 0, 1200, 720);
    fe_->canvas().end_frame();  // drawn with the prompt over it
    key(SDLK_RETURN);
    ASSERT_TRUE(fe_->poll(raw));
    ASSERT_TRUE(d.next_answer(a));
    EXPECT_EQ(a.id, id);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.text, "hi");

    int second = d.prompt_async("Send a chat message:", "draft");
    key(SDLK_ESCAPE);
    ASSERT_TRUE(fe_->poll(raw));
    ASSERT_TRUE(d.next_answer(a));
    EXPECT_EQ(a.id, second);
    // Cancelling gives status 0 and an empty text, not the draft, unlike the modal prompt, which
    // falls back to its default.
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.text, "");
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    ASSERT_TRUE(fe_->poll(raw));
    EXPECT_EQ(raw.pointers.size(), 1u);  // the game has the pointer back
}

}  // namespace

#endif  // NR_HAVE_SDL
