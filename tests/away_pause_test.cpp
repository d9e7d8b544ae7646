// A level pauses by itself when its window loses the keyboard or the pad being played with is
// pulled out, and stays paused until the player resumes it.
#include "game_fixture.h"

namespace {

using engine::PadButton;
using engine::RawInput;
using testing_game::flat_room;
namespace k = game::k;

class AwayPauseTest : public testing_game::GameFixture {
protected:
    void step(const RawInput& raw) {
        world().set_raw_input(raw);
        world().step_frame();
    }
    static RawInput pads(std::initializer_list<int> connected, int holding = -1) {
        RawInput raw;
        for (int slot : connected) raw.pads[static_cast<size_t>(slot)].connected = true;
        if (holding >= 0)
            raw.pads[static_cast<size_t>(holding)].held.set(static_cast<size_t>(PadButton::dpad_right));
        return raw;
    }
};

TEST_F(AwayPauseTest, LosingTheWindowsFocusPausesALevelUntilThePlayerResumes) {
    boot(flat_room());
    frames(2);
    RawInput away;
    away.focused = false;
    step(away);
    EXPECT_TRUE(g().pause);
    EXPECT_EQ(world().count(k::pausemenu), 1) << "the pause menu shows";
    EXPECT_EQ(world().count(k::player), 0) << "the level is frozen";
    frames(30);  // the focus is back
    EXPECT_TRUE(g().pause) << "only the player resumes";
    engine::Entity& b = *world().first(k::oPause_Mobile);
    tap(b.x + 10, b.y + 10);
    EXPECT_FALSE(g().pause);

    // Away while paused, then back: still the one pause, resumed as before.
    boot(flat_room());
    frames(2);
    step(away);
    step(away);
    frame();
    EXPECT_TRUE(g().pause);
    EXPECT_EQ(world().count(k::pausemenu), 1);
}

TEST_F(AwayPauseTest, OnlyThePadInUseGoingAwayPauses) {
    boot(flat_room());
    step(pads({0, 1}));
    step(pads({0, 1}, 1));  // the player walks with the pad in slot 1
    step(pads({0, 1}));
    step(pads({1}));  // the idle pad is pulled out
    EXPECT_FALSE(g().pause);
    step(pads({}));  // the pad in the player's hands
    EXPECT_TRUE(g().pause);
    EXPECT_EQ(world().count(k::pausemenu), 1);
    step(pads({1}));
    EXPECT_TRUE(g().pause) << "plugging it back in does not resume";
}

TEST_F(AwayPauseTest, OutsideALevelNothingPauses) {
    boot("", "menu");
    frames(2);
    RawInput away;
    away.focused = false;
    step(away);
    frames(2);
    EXPECT_FALSE(g().pause);
    EXPECT_EQ(world().count(k::pausemenu), 0);
}

}  // namespace
