// The INI store against broken files, its number format and its all-or-nothing replacement of the file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ini_file.h"
#include "small_world.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using engine::IniFile;

using testkit::TempDir;

// Binary mode keeps carriage returns and other odd bytes as they are on disk. A file that cannot
// be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// The directory order is unspecified, which does not matter to callers that expect a single name.
// Listing everything also catches a leftover temporary file whatever it is called.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

// Only the newline is dropped: a carriage return stays part of its line, and a last line without a
// newline still counts.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// No case stores this number, so reading it back means the key was absent or its value was
// refused.
constexpr double fallback = -12345;

struct Broken {
    const char* what;
    std::string contents;
    std::optional<double> lives;  // nullopt: the fallback
    std::optional<double> money;
};

TEST(IniFile, BrokenContentsGiveDefaultsAndKeepEveryLine) {
    const std::string huge(1 << 16, 'x');
    // The binary case needs the s suffix: it holds zero bytes, and a plain literal would end at
    // the first of them when made into a string. In most cases money stays readable, to show that
    // one bad line does not spoil its neighbours.
    const std::vector<Broken> cases = {
        {"empty file", "", {}, {}},
        {"no equals sign", "[save1]\nmoney=7\nlives\n", {}, 7},
        {"empty value", "[save1]\nlives=\nmoney=7\n", {}, 7},
        {"not a number", "[save1]\nlives=two\nmoney=7\n", {}, 7},
        {"junk after the number", "[save1]\nlives=2x\nmoney=7\n", {}, 7},
        {"nan", "[save1]\nlives=nan\nmoney=7\n", {}, 7},
        {"infinity", "[save1]\nlives=-inf\nmoney=7\n", {}, 7},
        {"out of range", "[save1]\nlives=1e999\nmoney=7\n", {}, 7},
        {"cut off mid-line", "[save1]\nmoney=7\nliv", {}, 7},
        {"cut off after the equals sign", "[save1]\nmoney=7\nlives=", {}, 7},
        {"binary junk", "[save1]\n\0\xff\xfe=\x01\nmoney=7\n\x80lives\x00=3\n"s, {}, 7},
        {"huge line", "[save1]\nlives=" + huge + "\nmoney=7\n" + huge + "\n", {}, 7},
        {"broken header", "[save1\nlives=1\n[save1]\nmoney=7\n", {}, 7},
        {"key of another section", "[other]\nlives=1\n[save1]\nmoney=7\n", {}, 7},
        {"the first of two wins", "[save1]\nlives=4\nmoney=7\nlives=5\n", 4, 7},
        {"CRLF and a byte order mark", "\xEF\xBB\xBF[save1]\r\nlives=3\r\nmoney=7\r\n", 3, 7},
        {"spaces around", "  [ save1 ]\n  lives  =  3  \n\tmoney=7", 3, 7},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir.path / "gamedata.ini";
        spit(file, c.contents);

        IniFile ini = IniFile::load(file);
        EXPECT_EQ(ini.read("save1", "lives", fallback), c.lives.value_or(fallback));
        EXPECT_EQ(ini.read("save1", "money", fallback), c.money.value_or(fallback));

        // A write and a store lose nothing of what was there.
        ini.write("save1", "hp", 1);
        ASSERT_TRUE(ini.store());
        const std::string stored = slurp(file);
        // Each old line is searched for inside the new text, because the added hp line rules out
        // comparing the files whole.
        for (const std::string& line : lines_of(c.contents))
            EXPECT_NE(stored.find(line), std::string::npos) << "lost line of " << line.size() << " bytes";
        // Loading again shows that the new line did not run into an old one. After a file cut off
        // at "lives=", an hp line added without a line break would read "lives=hp=1", and hp would
        // be lost.
        const IniFile again = IniFile::load(file);
        EXPECT_EQ(again.read("save1", "hp", fallback), 1);
        EXPECT_EQ(again.read("save1", "lives", fallback), c.lives.value_or(fallback));
        EXPECT_EQ(again.read("save1", "money", fallback), c.money.value_or(fallback));
    }
}

TEST(IniFile, WritesChangeOnlyTheirLines) {
    TempDir dir;
    const fs::path file = dir.path / "gamedata.ini";
    spit(file,
         "; written by hand\n"
         "[video]\n"
         "scale=2\n"
         "[save1]\n"
         "lives = 5\n"
         " weird line\n"
         "money=3\n"
         "\n"
         "[audio]\n"
         "volume = 0.5 ; loud\n");
    IniFile ini = IniFile::load(file);
    EXPECT_EQ(ini.read("audio", "volume", fallback), fallback);  // a comment after a value spoils it
    // The line is replaced where it stands and takes the plain form, so "lives = 5" becomes
    // "lives=1".
    ini.write("save1", "lives", 1);
    // A new key joins the end of its section but goes before the blank line that parts it from the
    // next one.
    ini.write("save1", "world 1 complete", 1);
    ini.write("extra", "k", 4);
    ini.write("save1", "bad=key", 9);           // could never be read back: not written
    ini.write("save1", "money", std::nan(""));  // likewise
    // The two refused writes do not make the store fail, and money keeps its old 3.
    ASSERT_TRUE(ini.store());
    EXPECT_EQ(slurp(file),
              "; written by hand\n"
              "[video]\n"
              "scale=2\n"
              "[save1]\n"
              "lives=1\n"
              " weird line\n"
              "money=3\n"
              "world 1 complete=1\n"
              "\n"
              "[audio]\n"
              "volume = 0.5 ; loud\n"
              "[extra]\n"
              "k=4\n");
}

TEST(IniFile, NumbersAreWrittenShortAndReadBackExactly) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2, "2"},
        {-1, "-1"},
        {0, "0"},
        {-0.0, "0"},
        {123456789012, "123456789012"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {-2.75, "-2.75"},
        {1.0 / 3, "0.3333333333333333"},
        {1e300, "1e+300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Negative zero loses its sign in the text, yet the read below still passes because 0 and
        // -0.0 compare equal.
        EXPECT_EQ(IniFile::format_number(c.value), c.text);
        TempDir dir;
        // The file does not exist yet, so the store starts empty and the result holds just one
        // section and one key.
        IniFile ini = IniFile::load(dir.path / "x.ini");
        ini.write("s", "k", c.value);
        ASSERT_TRUE(ini.store());
        EXPECT_EQ(slurp(dir.path / "x.ini"), "[s]\nk="s + c.text + "\n");
        EXPECT_EQ(IniFile::load(dir.path / "x.ini").read("s", "k", fallback), c.value);
    }
}

TEST(IniFile, StoreCreatesTheDirectoryAndLeavesNoTemporaryFiles) {
    TempDir dir;
    const fs::path nested = dir.path / "a" / "b";
    // The first pass has to create both directories; the second replaces a file that is already
    // there.
    for (double lives : {3, 4}) {
        IniFile ini = IniFile::load(nested / "gamedata.ini");
        ini.write("save1", "lives", lives);
        ASSERT_TRUE(ini.store());
        EXPECT_EQ(names_in(nested), std::vector<std::string>{"gamedata.ini"});
        EXPECT_EQ(IniFile::load(nested / "gamedata.ini").read("save1", "lives", fallback), lives);
    }
}

TEST(IniFile, StoreIntoAReadOnlyDirectoryKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TempDir dir;
    const fs::path file = dir.path / "gamedata.ini";
    const std::string old = "[save1]\nlives = 3\n; mine\n";
    spit(file, old);
    IniFile ini = IniFile::load(file);
    ini.write("save1", "lives", 1);
    // Without write permission no entry can be created or renamed in the directory, though the
    // file in it can still be read.
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(ini.store());
    // Restored before the checks, so the directory can be cleaned up again. The check above is an
    // EXPECT, so this line is reached even when it fails.
    fs::permissions(dir.path, fs::perms::owner_all);
    EXPECT_EQ(slurp(file), old);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"gamedata.ini"});
}

// A write that fails half-way (the disk full, say) must not leave a half-written save behind, under
// either name. A file size limit makes the write fail even for root.
TEST(IniFile, StoreThatFailsMidWriteKeepsTheOldFileAndRemovesTheTemporary) {
    TempDir dir;
    const fs::path file = dir.path / "gamedata.ini";
    const std::string old = "[save1]\nlives = 3\n";
    spit(file, old);
    IniFile ini = IniFile::load(file);
    // Each line takes at least 15 bytes, as "key number 0=0" and its newline do, so 200 of them
    // come to 3000 or more, well over the limit of 512 set below.
    for (int i = 0; i < 200; ++i) ini.write("save1", "key number " + std::to_string(i), i);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error that the store can handle.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered: an unprivileged process may raise it again up to the hard
    // limit, but could not raise a lowered hard limit.
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit is lifted, since the limit binds the
    // whole process, including any file the test run itself writes.
    const bool stored = ini.store();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(stored);
    EXPECT_EQ(slurp(file), old);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"gamedata.ini"});
}

}  // namespace
