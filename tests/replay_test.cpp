// Replay files: what a hand-written file means frame by frame, the recorder's round trip, and the
// messages for malformed lines.
#include "engine/replay.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using engine::Key;
using engine::PadButton;
using engine::RawInput;
using engine::ReplayReader;
using engine::ReplayWriter;

// Uses EXPECT_TRUE because the ASSERT macros need a void function. Each parse error is added as a
// failure of its own, and the reader is returned either way, so the caller's checks still run on
// the lines that did load.
ReplayReader read(std::string_view text) {
    ReplayReader r;
    std::vector<std::string> errors;
    EXPECT_TRUE(r.load_text(text, "test.replay", errors));
    for (const auto& e : errors) ADD_FAILURE() << e;
    return r;
}

// A Key's numeric value is its bit position in keys, so the recorder test can set the same bits
// directly.
bool held(const RawInput& in, Key k) { return in.keys[static_cast<size_t>(k)]; }
// Looks only at the first pad, the one that a line saying plain "pad" drives.
bool pad_held(const RawInput& in, PadButton b) { return in.pads[0].held[static_cast<size_t>(b)]; }

TEST(Replay, HandWrittenLinesApplyFromTheirFrameOn) {
    ReplayReader r = read(
        "# run right, jump once\n"
        "\n"
        "0 right down\n"
        "10 z down   # jump\n"
        "12 z up\n"
        "5 touch 100 200 down\n"  // out of order: frames sort, lines of a frame keep their order
        "6 touch 110 205 down\n"
        "8 touch 120 210 up\n"
        "20 pad a down\n"
        "25 pad a up\n"
        "30 right up\n");
    // The highest frame number of the text, not the number of lines.
    EXPECT_EQ(r.last_frame(), 30);
    RawInput f0 = r.input_for(0);
    EXPECT_TRUE(held(f0, Key::right));
    EXPECT_FALSE(held(f0, Key::z));
    // The first touch line is for frame 5, so nothing may show before it even though the whole
    // text is already loaded.
    EXPECT_TRUE(f0.pointers.empty());
    EXPECT_FALSE(f0.pads[0].connected);
    EXPECT_EQ(f0.window_width, 1200);
    EXPECT_EQ(f0.window_height, 720);

    RawInput f5 = r.input_for(5);
    ASSERT_EQ(f5.pointers.size(), 1u);
    EXPECT_EQ(f5.pointers[0], (engine::PointerRaw{0, 100, 200}));
    // Frame 7 has no line of its own, so it shows what frame 6 left behind: pointer 0 at 110, 205.
    EXPECT_EQ(r.input_for(7).pointers[0], (engine::PointerRaw{0, 110, 205}));  // a second down moves it
    RawInput f8 = r.input_for(8);
    // Lifting removes the pointer, yet the position on the up line still counts: the mouse ends at
    // 120, 210 rather than at the last down position.
    EXPECT_TRUE(f8.pointers.empty());
    EXPECT_EQ(f8.mouse_x, 120);
    EXPECT_EQ(f8.mouse_y, 210);

    // A line takes effect on its own frame: z goes down at 10 and up at 12, so 11 is the last
    // frame that holds it.
    EXPECT_TRUE(held(r.input_for(11), Key::z));
    EXPECT_FALSE(held(r.input_for(12), Key::z));
    RawInput f20 = r.input_for(20);
    EXPECT_TRUE(f20.pads[0].connected);  // a pad line plugs the pad in
    EXPECT_TRUE(pad_held(f20, PadButton::a));
    RawInput f26 = r.input_for(26);
    // Releasing the button must not unplug the pad; the connection outlasts the up line at 25.
    EXPECT_TRUE(f26.pads[0].connected);
    EXPECT_FALSE(pad_held(f26, PadButton::a));
    // Past the last line the final state simply goes on, here with right released at frame 30.
    EXPECT_FALSE(held(r.input_for(1000), Key::right));
    // Asking for an earlier frame again starts over rather than keeping later changes.
    EXPECT_TRUE(held(r.input_for(11), Key::z));
    // A frame before the first one gives the default input, even after later frames have been
    // asked for.
    EXPECT_EQ(r.input_for(-1), RawInput{});
}

TEST(Replay, RecordingThenReadingGivesEveryFrameBack) {
    std::vector<RawInput> frames(40);
    // Each frame starts as a copy of the one before and a case changes part of it, so state builds
    // up and a frame without a case equals its predecessor.
    for (size_t f = 0; f < frames.size(); ++f) {
        RawInput& in = frames[f];
        if (f > 0) in = frames[f - 1];
        switch (f) {
            case 1:
                in.keys.set(static_cast<size_t>(Key::right));
                in.keys.set(static_cast<size_t>(Key::z));
                break;
            case 3: in.keys.reset(static_cast<size_t>(Key::z)); break;
            case 4: in.pads[0].connected = true; break;
            case 5: in.pads[0].held.set(static_cast<size_t>(PadButton::dpad_left)); break;
            case 6:
                in.pads[2].connected = true;
                in.pads[2].held.set(static_cast<size_t>(PadButton::start));
                break;
            // The mouse moves while pointers stays empty, so the recorder has to write the
            // position apart from any touch.
            case 8: in.mouse_x = 12.5, in.mouse_y = 700; break;  // hovering, no button
            case 9:
                in.pointers = {{0, 30, 40}};
                in.mouse_x = 30, in.mouse_y = 40;
                break;
            case 10: in.pointers = {{0, 30, 40}, {1, 1150, 650}}; break;  // a second finger
            case 11:
                in.pointers = {{0, 31.25, 42}, {1, 1150, 650}};
                in.mouse_x = 31.25, in.mouse_y = 42;
                break;
            case 12:
                // Pointer 0 lifts at 50, 60 although it was last seen at 31.25, 42; the release
                // position has to reach the file or the mouse comes back wrong.
                in.pointers = {{1, 1150, 650}};
                in.mouse_x = 50, in.mouse_y = 60;
                break;
            // Id 2 joins while id 0 is gone, so an id cannot be taken for a place in the list.
            case 14: in.pointers = {{1, 1150, 650}, {2, 900, 600}}; break;
            // Two fingers lift in the same frame and the mouse stays at 50, 60, so neither release
            // may move it.
            case 15: in.pointers.clear(); break;
            // Clears the connection and dpad_left, held since frame 5, in one step; reading back
            // must lose both.
            case 16: in.pads[0] = engine::PadRaw{}; break;  // unplugged while held
            case 20:
                // Drops right, held since frame 1, so this frame records a release and a press
                // together.
                in.keys.reset();
                in.keys.set(static_cast<size_t>(Key::escape));
                break;
            case 22: in.focused = false; break;  // another window came to the front
            case 25: in.focused = true; break;
            default: break;
        }
    }
    std::ostringstream out;
    {
        ReplayWriter w(out);
        for (size_t f = 0; f < frames.size(); ++f) w.write_frame(static_cast<long>(f), frames[f]);
    }
    ReplayReader r = read(out.str());
    for (size_t f = 0; f < frames.size(); ++f) {
        // Compares whole inputs, including the quiet frames after the last change at 25. The
        // recorded text is printed on failure, since the fault may lie in the writer or the
        // reader.
        EXPECT_EQ(r.input_for(static_cast<long>(f)), frames[f]) << "frame " << f << "\n" << out.str();
    }
    // Only changes are written: nothing for the frames where nothing happened.
    EXPECT_EQ(out.str().find("\n2 "), std::string::npos);
    // The newline before and the space after tie the match to a frame number at the start of a
    // line, so the coordinate 30 written for frame 9 does not count.
    EXPECT_EQ(out.str().find("\n30 "), std::string::npos);
}

TEST(Replay, WriterFileStartsWithAnExplanationAndKeepsEachLine) {
    std::string path = ::testing::TempDir() + "replay_test.replay";
    {
        ReplayWriter w;
        std::string error;
        ASSERT_TRUE(w.open(path, error)) << error;
        RawInput in;
        in.keys.set(static_cast<size_t>(Key::space));
        w.write_frame(3, in);
        // Read while the writer is still open: the line is already on disk.
        ReplayReader r;
        ASSERT_TRUE(r.load_file(path, error)) << error;
        EXPECT_TRUE(held(r.input_for(3), Key::space));
        // The only recorded frame is 3, so the key must not leak into frame 2, which is asked for
        // after frame 3.
        EXPECT_FALSE(held(r.input_for(2), Key::space));
    }
    ReplayWriter bad;
    std::string error;
    EXPECT_FALSE(bad.open(::testing::TempDir() + "no/such/folder/x.replay", error));
    EXPECT_FALSE(error.empty());
    ReplayReader missing;
    EXPECT_FALSE(missing.load_file(::testing::TempDir() + "no-such.replay", error));
    // error still holds the text from the failed open, but that path has no "no-such.replay" in
    // it, so a match can only come from load_file.
    EXPECT_NE(error.find("no-such.replay"), std::string::npos);
}

TEST(Replay, MalformedLinesAreReportedWithFileAndLine) {
    struct Case {
        const char* line;
        const char* message;  // a piece of the message
    };
    // In the last case the string is split after \x9b because a hex escape takes in every hex
    // digit that follows, and the 2 would become part of it.
    const Case cases[] = {
        {"x right down", "expected a frame number, found 'x'"},
        {"-3 right down", "negative"},
        {"12", "missing what changes"},
        {"1 jump down", "unknown key or device 'jump'"},
        {"1 right", "missing down or up"},
        {"1 right sideways", "expected down or up, found 'sideways'"},
        {"1 right down now", "unexpected 'now'"},
        {"1 touch 10 down", "expected the position X Y"},
        {"1 touch ten 20 down", "expected the position X Y"},
        {"1 touch 10 20", "missing down or up"},
        {"1 pad y down", "unknown pad button 'y'"},
        {"1 pad", "missing the button"},
        {"1 pad7 a down", "unknown pad 'pad7'"},
        {"1 finger 0 10 10 down", "finger number"},
        {"1 mouse 5", "expected the position X Y"},
        {"1 focus gone", "expected lost or back"},
        {"1.5 z down", "expected a frame number"},
        // Bytes a terminal would obey are shown, not echoed.
        {"1 \x1b]0;owned\x07 down", "unknown key or device '\\x1b]0;owned\\x07'"},
        {"\x9b"
         "2J right down",
         "found '\\x9b2J'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ReplayReader r;
        std::vector<std::string> errors;
        // The bad line is always the third, after a good line and a comment, so the expected
        // number also proves that comment lines are counted.
        std::string text = std::string("0 left down\n# fine\n") + c.line + "\n3 right down\n";
        EXPECT_FALSE(r.load_text(text, "game.replay", errors));
        ASSERT_EQ(errors.size(), 1u);
        // rfind with start position 0 can only match at the beginning, which makes this a prefix
        // test.
        EXPECT_EQ(errors[0].rfind("game.replay:3: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        // The good lines around it still count.
        RawInput in = r.input_for(3);
        // left comes from before the bad line and right from after it, so reading must go on past
        // the error.
        EXPECT_TRUE(held(in, Key::left));
        EXPECT_TRUE(held(in, Key::right));
    }
}

}  // namespace
