// The texts' files: what a line may hold, what a garbled file or line costs (never more than
// itself), a translation read over English, and the game drawing what the chosen file says.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/canvas.h"
#include "engine/text_table.h"
#include "game/game.h"
#include "game/kinds.h"
#include "session/session.h"
#include "small_world.h"

namespace {

using game::Text;

// Binary mode keeps line ends and odd bytes just as the test spells them. The stream is a
// temporary, so the file is flushed and closed when the statement ends and can be read straight
// afterwards. An existing file is overwritten.
void write_all(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// A match anywhere inside a problem is enough, so callers pass only a telling fragment and needn't
// know the rest of the message.
bool mentions(const std::vector<std::string>& problems, const std::string& what) {
    for (const std::string& p : problems) {
        if (p.find(what) != std::string::npos) return true;
    }
    return false;
}

TEST(TextTable, EachLineIsATextOrSkippedAloneWithItsLineNumber) {
    const std::string file =
        "\xEF\xBB\xBF# a comment = not a text\n"  // a byte-order mark, then a comment
        "\n"
        "plain = Hello\n"
        "  spaced   =   Two words  \n"
        "crlf = Windows\r\n"
        "breaks = Collect 10#coins = all\n"  // '#' and '=' inside a text are the text's
        "empty =\n"
        "utf8 = Sch\xC3\xB6n\n"
        "no equals sign\n"
        "bad key! = x\n"
        "= no key\n"
        "latin1 = Sch\xF6n\n"    // not UTF-8
        "overlong = \xC0\xAF\n"  // a '/' spelt long
        "control = a\x01z\n"     // a control character
        "plain = Again\n"        // a second time: the first stays
        "last = no line break";
    engine::TextTable t;
    std::vector<std::string> problems;
    engine::parse_text_table(file, "de.txt", t, problems);
    const engine::TextTable expected = {{"plain", "Hello"},
                                        {"spaced", "Two words"},
                                        {"crlf", "Windows"},
                                        {"breaks", "Collect 10#coins = all"},
                                        {"empty", ""},
                                        {"utf8", "Sch\xC3\xB6n"},
                                        {"last", "no line break"}};
    EXPECT_EQ(t, expected);
    const std::vector<std::string> said = {"de.txt:9: not \"key = text\"; the line is skipped",
                                           "de.txt:10: not \"key = text\"; the line is skipped",
                                           "de.txt:11: not \"key = text\"; the line is skipped",
                                           "de.txt:12: not UTF-8 text; the line is skipped",
                                           "de.txt:13: not UTF-8 text; the line is skipped",
                                           "de.txt:14: not UTF-8 text; the line is skipped",
                                           "de.txt:15: \"plain\" is given twice; the first is kept"};
    EXPECT_EQ(problems, said);
}

TEST(TextTable, FieldsAreFilledByName) {
    struct Case {
        const char* pattern;
        const char* out;
    } cases[] = {
        {"UNLOCK WORLD {world}?", "UNLOCK WORLD 3?"}, {"{world}{world}", "33"},
        {"Welt {world}: {name}", "Welt 3: Mira"},     {"{unknown} stays", "{unknown} stays"},
        {"an open { brace", "an open { brace"},       {"", ""},
    };
    // Every pattern gets the same two fields. One the pattern does not use is no error, and a
    // brace that names no given field stays as written.
    for (const Case& c : cases)
        EXPECT_EQ(game::fill(c.pattern, {{"world", "3"}, {"name", "Mira"}}), c.out) << c.pattern;
}

class TextFiles : public ::testing::Test {
protected:
    // Runs anew for each test, with a fixture of its own, so no test sees another's files. A
    // failed ASSERT here keeps the test's body from running.
    void SetUp() override {
        ASSERT_FALSE(dir.path.empty());
        // A file that cannot be opened reads as no characters, so the check for empty text below
        // catches that too.
        std::ifstream in(std::filesystem::path(NR_ASSET_DIR) / "text" / "en.txt", std::ios::binary);
        english.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_FALSE(english.empty());
    }
    testkit::TempDir dir;
    std::string english;
};

TEST_F(TextFiles, TheGamesEnglishGivesEveryTextAndNothingElse) {
    std::vector<std::string> problems;
    game::Texts t = game::Texts::load(std::filesystem::path(NR_ASSET_DIR) / "text", "en", problems);
    // The message is evaluated only when the check fails, and then there is a first problem to
    // show. A missing text and an unknown name are both reported as problems, so an empty list
    // means the shipped file matches the game's texts both ways.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(t[Text::pause_title], "PAUSED");
}

TEST_F(TextFiles, ATranslationGoesOverEnglishAndWhatItLacksStaysEnglish) {
    // The line break in front keeps the added line apart even if the English file ends without
    // one. The unknown name sits in en.txt while "de" is loaded, which shows that the English
    // file's problems are told for a translation too.
    write_all(dir.path / "en.txt", english + "\nno_such_text = x\n");
    write_all(dir.path / "de.txt", "pause_title = PAUSE\nhud_lives = Leben:\n");
    std::vector<std::string> problems;
    game::Texts t = game::Texts::load(dir.path, "de", problems);
    EXPECT_EQ(t[Text::pause_title], "PAUSE");
    EXPECT_EQ(t[Text::hud_lives], "Leben:");
    EXPECT_EQ(t[Text::pause_resume], "RESUME");
    EXPECT_TRUE(mentions(problems, "\"no_such_text\" is no text of the game")) << "a name misspelt is told";
}

TEST_F(TextFiles, AMissingOrGarbledFileFallsBackAndSaysSo) {
    struct Case {
        const char* what;
        std::string en, de;  // "-" for no file
        const char* language;
        std::string told;
        Text text;
        std::string shown;
    } cases[] = {
        {"no translation", english, "-", "de", "de.txt: no such file; the texts are English",
         Text::pause_title, "PAUSED"},
        {"a translation that is no text", english, std::string(300 * 1024, 'x'), "de", "de.txt: larger than",
         Text::pause_title, "PAUSED"},
        {"a language that is a path", english, "-", "../../etc/passwd", "is no name of a text file",
         Text::pause_title, "PAUSED"},
        {"no English", "-", "-", "en", "en.txt: no such file; each text shows its name", Text::pause_title,
         "pause_title"},
        {"a text English lacks", "hud_lives = lives:\n", "-", "en",
         "no text \"pause_title\"; its name is shown", Text::pause_title, "pause_title"},
        {"a garbled line", "hud_lives = \xFF\xFE\npause_title = PAUSED\n", "-", "en", "en.txt:1: not UTF-8",
         Text::pause_title, "PAUSED"},
    };
    for (const Case& c : cases) {
        // All rows share one folder, so a "-" row would otherwise find the file an earlier row
        // wrote. Removing a file that is not there is no error.
        std::filesystem::remove(dir.path / "en.txt");
        std::filesystem::remove(dir.path / "de.txt");
        if (c.en != "-") write_all(dir.path / "en.txt", c.en);
        if (c.de != "-") write_all(dir.path / "de.txt", c.de);
        std::vector<std::string> problems;
        game::Texts t = game::Texts::load(dir.path, c.language, problems);
        EXPECT_EQ(t[c.text], c.shown) << c.what;
        // The list may be empty when this fails, hence the guard around front() in the message.
        EXPECT_TRUE(mentions(problems, c.told))
            << c.what << ": " << (problems.empty() ? "" : problems.front());
    }
}

// Remembers the texts drawn.
class TextsDrawn final : public engine::NullCanvas {
public:
    // The view is copied into a string of its own, since the caller's characters need not outlive
    // the call.
    void text(const engine::TextDraw&, std::string_view s) override { drawn.emplace_back(s); }
    std::vector<std::string> drawn;
};

// The language of settings.ini picks the file, and the screens draw what it says.
TEST_F(TextFiles, TheGameDrawsTheLanguageTheSettingsName) {
    const std::filesystem::path assets = dir.path / "assets", data = dir.path / "data";
    std::filesystem::create_directories(assets / "text");
    std::filesystem::create_directories(data);
    // Only the text folder is the test's own; sprites and rooms are links to the real ones. A
    // relative link target is resolved from the link's folder, so NR_ASSET_DIR has to be an
    // absolute path here.
    for (const char* folder : {"sprites", "rooms"})
        std::filesystem::create_directory_symlink(std::filesystem::path(NR_ASSET_DIR) / folder,
                                                  assets / folder);
    write_all(assets / "text" / "en.txt", english);
    write_all(assets / "text" / "de.txt", "hud_score = Punkte:\n");
    // Both text files and the settings are on disk before the session is created, so it finds them
    // whenever it reads them.
    write_all(data / "settings.ini", "[text]\nlanguage=de\n");
    game::SessionOptions o;
    o.asset_dir = assets;
    o.data_dir = data;
    std::vector<std::string> errors;
    auto session = game::Session::create(o, errors);
    ASSERT_TRUE(session) << errors.front();
    TextsDrawn canvas;
    session->world().set_canvas(&canvas);
    session->start_in(session->world().find_room("hd_level"));
    for (int i = 0; i < 3; ++i) session->world().step_frame();
    // Looks for a whole drawn text in any of the frames stepped, not a part of one. The label and
    // its value are drawn as one text: "Punkte:" with a score of 0 gives "Punkte:0". de.txt holds
    // no hud_coins, so that label comes from en.txt.
    auto has = [&](const std::string& s) {
        return std::find(canvas.drawn.begin(), canvas.drawn.end(), s) != canvas.drawn.end();
    };
    EXPECT_TRUE(has("Punkte:0")) << "the translated text";
    EXPECT_TRUE(has("Coins:0")) << "English where the translation has none";
}

}  // namespace
