// The game does not start without a sprite its code names: a coin or a player that cannot be seen
// is a broken install, said at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "session/session.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SpritesNeeded, AMissingSpriteTheCodeNamesStopsTheStartWithItsName) {
    const fs::path dir = fs::temp_directory_path() / ("nr-sprites-" + std::to_string(::getpid()));
    struct Case {
        const char* file;
        std::string from, to;  // the change to the file ("" to "" empties it)
        const char* named;
    };
    const Case cases[] = {
        {"coin.spr", "", "", "coinhd"},  // an empty sprite file
        {"characters.spr", "sprite nerlo_idle\n", "sprite nerlo_old\n",
         "nerlo_idle"},  // the player's first look
        {"characters.spr", "sprite rummo_run\n", "sprite rummo_old\n", "rummo_run"},  // a pose taken later
        {"enemies.spr", "sprite mummy_dead", "sprite mummy_gone", "mummy_dead"},      // a walker's death
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(NR_ASSET_DIR, dir / "assets", fs::copy_options::recursive);
        const fs::path file = dir / "assets" / "sprites" / c.file;
        std::string text = slurp(file);
        if (!c.from.empty()) {
            const auto at = text.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.from;
            text.replace(at, c.from.size(), c.to);
        } else {
            text.clear();
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

        game::SessionOptions o;
        o.asset_dir = dir / "assets";
        o.data_dir = dir / "data";
        std::vector<std::string> errors;
        EXPECT_FALSE(game::Session::create(o, errors));
        bool said = false;
        for (const auto& e : errors)
            said = said || e.find(std::string("no sprite \"") + c.named + "\"") != std::string::npos;
        EXPECT_TRUE(said) << (errors.empty() ? "(no message)" : errors.front());
    }
    fs::remove_all(dir);
}

}  // namespace
