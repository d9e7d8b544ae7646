// Every text of a panel lies inside the panel as the pixel font draws it, on every page; and the
// texts the game's other parts name keep their exact English.
#include "engine/pixel_font.h"
#include "game_fixture.h"
#include "menus/local_service.h"
#include "menus/service_buttons.h"
#include "menus/service_ids.h"

namespace {

using engine::Entity;
namespace k = game::k;

// Remembers the sprites and texts drawn.
class RecordingCanvas final : public engine::Canvas {
public:
    void begin_frame(double, double, double, double) override {}
    void set_camera(double, double) override {}
    void sprite(const engine::SpriteDraw& d) override { sprites.push_back(d); }
    void fill_rect(double, double, double, double, engine::Colour, double) override {}
    void text(const engine::TextDraw& d, std::string_view s) override {
        texts.push_back({d, std::string(s)});
    }
    void set_shader(bool) override {}
    void end_frame() override {}
    std::vector<engine::SpriteDraw> sprites;
    std::vector<std::pair<engine::TextDraw, std::string>> texts;
};

class TextFit : public testing_game::GameFixture {
protected:
    // The panel as the entity's sprite shows it, in room pixels.
    engine::Rect panel_of(const Entity& e) {
        const engine::Sprite& s = world().sprites().get(e.sprite);
        double l = e.x - s.origin_x * e.xscale, t = e.y - s.origin_y * e.yscale;
        return {l, t, l + s.width * e.xscale, t + s.height * e.yscale};
    }
    // Draws the entity's own passes and checks every text against its panel, `inset` pixels in from
    // the edge (the plates' frames); `across_only` is for captions above or below the panel: within
    // its width, clear of it.
    void expect_fits(Entity& e, const std::string& what, double inset = 8, bool across_only = false) {
        RecordingCanvas rec;
        world().set_canvas(&rec);
        const engine::Handlers& on = world().kinds().get(e.kind).on;
        for (engine::Handler h : {on.draw, on.draw_end, on.draw_screen}) {
            if (h) h(world(), e);
        }
        world().set_canvas(&canvas);
        engine::PixelFont font(world().sprites());
        engine::Rect p = panel_of(e);
        ASSERT_FALSE(rec.texts.empty()) << what;
        for (const auto& [d, s] : rec.texts) {
            engine::Rect b = font.bounds(d, s);
            EXPECT_GE(b.left, p.left + inset) << what << ": \"" << s << "\"";
            EXPECT_LE(b.right, p.right - inset) << what << ": \"" << s << "\"";
            if (across_only) {
                EXPECT_TRUE(b.bottom <= p.top || b.top >= p.bottom)
                    << what << ": \"" << s << "\" lies on the panel";
                continue;
            }
            EXPECT_GE(b.top, p.top + inset) << what << ": \"" << s << "\"";
            EXPECT_LE(b.bottom, p.bottom - inset) << what << ": \"" << s << "\"";
        }
    }
    Entity& one(engine::KindId kind) {
        Entity* e = world().first(kind);
        EXPECT_TRUE(e) << world().kinds().get(kind).name;
        return *e;
    }
};

TEST_F(TextFit, TheUnlockDialogAndTheContinueOfferOnBothPages) {
    boot("", "menuworld3");
    Entity& lock = one(k::lock);
    tap(lock.x + 120, lock.y + 120);
    for (engine::KindId kind : {k::unlockworld, k::death_message}) {
        Entity& d = kind == k::unlockworld ? one(k::unlockworld) : world().create(k::death_message, 300, 200);
        for (int page : {0, 1}) {
            d.image_index = page;
            expect_fits(d, world().kinds().get(kind).name + " page " + std::to_string(page));
        }
    }
}

TEST_F(TextFit, ThePauseMenuAndTheHelpPanel) {
    boot(testing_game::flat_room());
    frames(2);
    frame({engine::Key::escape});
    Entity& menu = one(k::pausemenu);
    for (int page : {0, 1}) {
        menu.image_index = page;
        expect_fits(menu, "pause menu page " + std::to_string(page));
    }
    menu.image_index = 0;
    // The entries sit inside their buttons, 160 pixels wide from x + 80.
    RecordingCanvas rec;
    world().set_canvas(&rec);
    world().kinds().get(k::pausemenu).on.draw(world(), menu);
    world().set_canvas(&canvas);
    engine::PixelFont font(world().sprites());
    for (const auto& [d, s] : rec.texts) {
        if (s == "PAUSED") continue;
        engine::Rect b = font.bounds(d, s);
        EXPECT_GT(b.left, menu.x + 80 + 8) << s;
        EXPECT_LT(b.right, menu.x + 240 - 8) << s;
    }
    Entity& info = one(k::info);
    tap(info.x + 10, info.y + 10);
    expect_fits(one(k::instructions), "help panel");
}

TEST_F(TextFit, TheServiceScreensAndTheToast) {
    boot("", "menu");
    for (bool boards : {false, true}) {
        game::open_service_screen(world(), boards);
        Entity* panel = nullptr;
        world().for_each(k::service_panel, [&](Entity& e) { panel = &e; });
        ASSERT_TRUE(panel);
        expect_fits(*panel, boards ? "leaderboards" : "achievements");
    }
    game::show_unlock_toast(world(), game::service::kAchievements[game::service::first_jump_upgrade].id);
    Entity* toast = nullptr;
    world().for_each(k::service_toast, [&](Entity& e) { toast = &e; });
    ASSERT_TRUE(toast);
    expect_fits(*toast, "toast");
}

TEST_F(TextFit, TheResultsScreensAndTheShopButtons) {
    for (auto [room, title] :
         {std::pair{"world1score", "World 1 cleared"}, std::pair{"world5failed", "World 5 failed"}}) {
        boot("", room);
        g().score = 9999999;
        Entity& screen = one(world().kinds().find(room));
        expect_fits(screen, room);
        RecordingCanvas rec;
        world().set_canvas(&rec);
        world().kinds().get(screen.kind).on.draw_end(world(), screen);
        world().set_canvas(&canvas);
        EXPECT_EQ(rec.texts.back().second, title);
    }
    for (double level : {0.0, 3.0, 4.0}) {
        save(game::save_key::jump_upgrade, level);
        boot("", "rm_characterselect");
        expect_fits(one(k::upgrade_jump), "buy button at level " + std::to_string(level), 4);
    }
}

// The character's name below its card and "Selected" above it stay within the card's width.
TEST_F(TextFit, TheCharacterCardsCaptions) {
    for (double chosen : {1.0, 2.0}) {
        save(game::save_key::global_player, chosen);
        boot("", "rm_characterselect");
        expect_fits(one(chosen == 1 ? k::select_nerlo : k::select_rummo), "card", 4, true);
    }
}

// Every caption and value of the options board inside its box: the captions, the long names of
// pad buttons and keys bound, a name as long as the service keeps, and the line asking for a key.
TEST_F(TextFit, TheOptionsBoard) {
    boot("", "menu");
    g().settings.fullscreen = true;
    g().settings.integer_scaling = true;
    g().settings.pad[static_cast<size_t>(engine::PadButton::a)] = "rightshoulder";
    g().settings.pad[static_cast<size_t>(engine::PadButton::x)] = "dpright";
    g().settings.keys[static_cast<size_t>(engine::Key::space)] = "Right Shift";
    g().settings.keys[static_cast<size_t>(engine::Key::z)] = "Keypad Enter";
    auto* service = dynamic_cast<game::LocalGameService*>(world().game_service());
    ASSERT_TRUE(service);
    service->set_profile_name(std::string(64, 'W'));
    Entity& board = world().create(k::options_panel, world().view().left + 100, world().view().top + 40);
    expect_fits(board, "options board");
    // Each caption of a control within its cap.
    RecordingCanvas rec;
    world().set_canvas(&rec);
    world().kinds().get(k::options_panel).on.draw(world(), board);
    world().set_canvas(&canvas);
    engine::PixelFont font(world().sprites());
    std::vector<engine::Rect> caps;
    const engine::SpriteId cap = world().sprite("options_cap");
    for (const engine::SpriteDraw& d : rec.sprites) {
        const engine::Sprite& picture = world().sprites().get(cap);
        if (d.sprite == cap) caps.push_back({d.x, d.y, d.x + picture.width * d.xscale, d.y + picture.height});
    }
    ASSERT_GE(caps.size(), 20u);
    int captions = 0;
    for (const auto& [d, s] : rec.texts) {
        engine::Rect b = font.bounds(d, s);
        for (const engine::Rect& c : caps) {
            bool on_cap = b.top >= c.top && b.bottom <= c.bottom && b.left < c.right && b.right > c.left;
            if (!on_cap) continue;
            ++captions;
            EXPECT_GE(b.left, c.left + 4) << "\"" << s << "\"";
            EXPECT_LE(b.right, c.right - 4) << "\"" << s << "\"";
        }
    }
    EXPECT_GE(captions, 20);
    for (int what : {0, 1}) {  // the lines asking for a key or a pad button
        board.ident = "1 " + std::to_string(what == 0 ? 9 : 10) + " 4";
        expect_fits(board, what == 0 ? "asking for a key" : "asking for a pad button");
    }
}

// A translation's letters beyond ASCII are one '?' each, measured as drawn.
TEST_F(TextFit, ALetterTheFontLacksIsOneQuestionMark) {
    boot("", "menu");
    engine::PixelFont font(world().sprites());
    engine::TextDraw d;
    for (const char* s : {"Sch\xC3\xB6n", "\xE2\x82\xAC 5", "\xF0\x9F\x99\x82!"}) {
        std::string ascii;
        for (const char* c = s; *c; ++c) {
            if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80)
                ascii += static_cast<unsigned char>(*c) < 0x80 ? *c : '?';
        }
        EXPECT_EQ(font.bounds(d, s).right, font.bounds(d, ascii).right) << ascii;
        int glyphs = 0;
        font.layout(d, s, [&](const engine::SpriteDraw&) { ++glyphs; });
        EXPECT_EQ(glyphs, static_cast<int>(ascii.size()) -
                              static_cast<int>(std::count(ascii.begin(), ascii.end(), ' ')));
    }
}

// The texts other parts of the game name are these words exactly, whatever else is reworded.
TEST_F(TextFit, NamedTextsKeepTheirWords) {
    boot("", "menu");
    const struct {
        game::Text text;
        const char* words;
    } named[] = {
        {game::Text::hud_lives, "lives:"},
        {game::Text::hud_score, "Score:"},
        {game::Text::hud_coins, "Coins:"},
        {game::Text::name_nerlo, "NERLO"},
        {game::Text::name_rummo, "RUMMO"},
        {game::Text::selected, "Selected"},
        {game::Text::shop_max, "MAX"},
        {game::Text::credits_title, "CREDITS"},
        {game::Text::ta_new_best, "NEW BEST!"},
        {game::Text::world_cleared, "World {world} cleared"},
        {game::Text::world_failed, "World {world} failed"},
    };
    for (const auto& n : named) EXPECT_EQ(game::text(world(), n.text), n.words) << game::text_name(n.text);
}

}  // namespace
