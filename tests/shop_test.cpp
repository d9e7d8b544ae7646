// The upgrades shop in the character select room, from real frames: a tap on a buy button buys one
// level when the saved money covers its price, and the displays and prices follow the save file.
#include <map>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "game_fixture.h"

namespace {

using engine::Entity;
namespace k = game::k;
namespace key = game::save_key;

using testing_game::RecordingAudio;

// Keeps the texts of the last frame drawn, by where they were drawn.
class TextCanvas final : public engine::NullCanvas {
public:
    void begin_frame(double l, double t, double w, double h) override {
        NullCanvas::begin_frame(l, t, w, h);
        texts_at.clear();
    }
    void text(const engine::TextDraw& d, std::string_view s) override {
        texts_at.push_back({d.x, d.y, d.colour, std::string(s)});
    }
    struct Text {
        double x, y;
        engine::Colour colour;
        std::string s;
    };
    // The white text drawn at (x, y), "" when there is none.
    std::string white_at(double x, double y) const {
        for (const Text& t : texts_at) {
            if (t.x == x && t.y == y && t.colour == 0xFFFFFF) return t.s;
        }
        return "";
    }
    std::vector<Text> texts_at;
};

class ShopTest : public testing_game::GameFixture {
protected:
    void open_shop() {
        boot("", "rm_characterselect");
        world().set_audio(&audio);
        world().set_canvas(&texts);
        frame();
    }
    Entity& one(engine::KindId kind) {
        Entity* e = world().first(kind);
        EXPECT_TRUE(e);
        return *e;
    }
    void buy(engine::KindId button) {
        Entity& b = one(button);
        tap(b.x + 20, b.y + 20);
    }
    std::string price(engine::KindId button) {
        Entity& b = one(button);
        return texts.white_at(b.x + 98, b.y + 13);
    }
    RecordingAudio audio;
    TextCanvas texts;
};

TEST_F(ShopTest, ExactlyThePriceBuysOneLevelAndTheButtonShowsTheNext) {
    save(key::money, 500);
    open_shop();
    EXPECT_EQ(price(k::upgrade_jump), "500");
    EXPECT_EQ(one(k::jump_upgrade).image_index, 0);
    buy(k::upgrade_jump);
    EXPECT_EQ(saved(key::jump_upgrade), 1);
    EXPECT_EQ(saved(key::money), 0);
    EXPECT_EQ(audio.count("sfx_coin"), 1);
    EXPECT_EQ(one(k::jump_upgrade).image_index, 1) << "the display reads the key again";
    EXPECT_EQ(price(k::upgrade_jump), "1000");
    EXPECT_EQ(texts.white_at(one(k::coinshop).x + 58, one(k::coinshop).y + 10), "0") << "the badge too";
    // The run upgrade was not touched.
    EXPECT_EQ(saved(key::run_upgrade), -999);
    EXPECT_EQ(one(k::run_upgrade).image_index, 0);
    EXPECT_EQ(price(k::upgrade_run), "500");
}

// One short of each price, or at the top level whatever the money: nothing is written, nothing heard.
TEST_F(ShopTest, AShortPurseOrTheTopLevelBuysNothing) {
    struct Case {
        double level, money;
        const char* shown;
    };
    for (Case c : {Case{0, 499, "500"}, Case{1, 999, "1000"}, Case{2, 2499, "2500"}, Case{3, 4999, "5000"},
                   Case{4, 1e9, "MAX"}}) {
        save(key::run_upgrade, c.level);
        save(key::money, c.money);
        open_shop();
        EXPECT_EQ(price(k::upgrade_run), c.shown);
        EXPECT_EQ(one(k::run_upgrade).image_index, c.level);
        buy(k::upgrade_run);
        EXPECT_EQ(saved(key::run_upgrade), c.level) << c.shown;
        EXPECT_EQ(saved(key::money), c.money) << c.shown;
        EXPECT_EQ(audio.count("sfx_coin"), 0) << c.shown;
        audio.played.clear();
    }
}

// From 0 to 4 costs 9000 in all, a level per tap, however much money there is.
TEST_F(ShopTest, TheWholeLadderCostsNineThousand) {
    save(key::money, 20000);
    open_shop();
    const char* next[] = {"1000", "2500", "5000", "MAX"};
    for (int level = 1; level <= 4; ++level) {
        buy(k::upgrade_run);
        EXPECT_EQ(saved(key::run_upgrade), level);
        frame();
        EXPECT_EQ(price(k::upgrade_run), next[level - 1]);
        EXPECT_EQ(one(k::run_upgrade).image_index, level);
    }
    buy(k::upgrade_run);
    EXPECT_EQ(saved(key::run_upgrade), 4);
    EXPECT_EQ(saved(key::money), 11000);
    EXPECT_EQ(saved(key::jump_upgrade), -999);
    EXPECT_EQ(audio.count("sfx_coin"), 4);
}

}  // namespace
