// The save under faults: runs killed in the middle of a store, two runs of the game on one folder,
// and save paths that are not the plain file the game expects (a pipe, links, a file too large).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/ini_file.h"
#include "game/save_file.h"
#include "session/session.h"

namespace {

namespace fs = std::filesystem;
using game::SaveFile;
namespace key = game::save_key;

// Owns a fresh folder for one test and deletes it with all its contents at the end, also when an
// ASSERT leaves the test early.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp replaces the six X's in place, so the name has to be a string of its own that
        // can be written to.
        std::string name = (fs::temp_directory_path() / "nr_save_faults_XXXXXX").string();
        path = ::mkdtemp(name.data()) ? fs::path(name) : fs::path();
    }
    ~TempDir() {
        // With an error code remove_all reports trouble instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Reads in binary so that a comparison covers the exact bytes on disk.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> temporaries_in(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".tmp.") != std::string::npos) found.push_back(name);
    }
    return found;
}

// Enough keys that a store takes a while, so that kills land inside it.
constexpr int kPadding = 60;

// Gives every key the same value within one group, so a file that mixed two stores would show two
// different values.
void store_all(const fs::path& dir, double value) {
    SaveFile save(dir);
    save.write(key::money, value);
    for (int i = 0; i < kPadding; ++i) save.write("padding " + std::to_string(i), value);
    save.close();
}

TEST(SaveFaults, AStoreKilledAtAnyMomentLeavesTheOldSaveOrTheNewAndNoTemporaryFileStays) {
    TempDir dir;
    const fs::path file = dir.path / "gamedata.ini";
    // A fixed seed repeats the same row of delays, although where each kill lands still depends on
    // the machine.
    std::mt19937 random(12345);
    double last = -1;
    int temporaries_seen = 0;
    for (int round = 0; round < 300; ++round) {
        // The child uses this pipe to say that its first store is finished, so that no kill comes
        // before there is a save to check.
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(started[0]);
            // Never ends by itself; only the kill stops it. Each round starts a million higher, so
            // round 2 begins at 2000000 and its values stand apart from those of round 1.
            for (double v = round * 1e6;; ++v) {
                store_all(dir.path, v);
                // Only the first store is announced. The negation with the cast to void keeps the
                // compiler quiet about the unused result.
                if (v == round * 1e6) (void)!::write(started[1], "s", 1);
            }
        }
        ::close(started[1]);
        char byte;
        // Waits for the first store. The parent has closed its own write end, so a child that died
        // early gives 0 here instead of a hang.
        ASSERT_EQ(::read(started[0], &byte, 1), 1);
        ::close(started[0]);
        // Between 0 and 1999 microseconds, to spread the kills over different moments of a store.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it is gone before the file is read, and leaves no
        // zombie behind in 300 rounds.
        int status = 0;
        ::waitpid(child, &status, 0);

        // The file is whole: every key of one store, all with one value, never older than before.
        const engine::IniFile ini = engine::IniFile::load(file);
        const double money = ini.read("save1", "money", -1);
        // The first store of this round was announced as done, so its value is the least the file
        // may hold; a missing file or key reads as -1 and fails.
        ASSERT_GE(money, round * 1e6) << "round " << round;
        ASSERT_GE(money, last);
        for (int i = 0; i < kPadding; ++i)
            ASSERT_EQ(ini.read("save1", "padding " + std::to_string(i), -1), money)
                << "round " << round << " key " << i;
        last = money;

        // What a killed store left behind goes at the next start.
        temporaries_seen += temporaries_in(dir.path).empty() ? 0 : 1;
        // The child has ended by now, so no running store can still need these files.
        SaveFile::tidy(dir.path);
        ASSERT_EQ(temporaries_in(dir.path), std::vector<std::string>{}) << "round " << round;
    }
    // The kills did land inside stores, or the test showed nothing.
    EXPECT_GT(temporaries_seen, 0);
}

TEST(SaveFaults, TwoRunsOnOneFolderAddUpTheirCoins) {
    TempDir dir;
    constexpr int kCoins = 500;
    std::vector<pid_t> runs;
    // Two processes rather than threads, so nothing in memory can keep them apart: only what they
    // share through the folder can.
    for (int r = 0; r < 2; ++r) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int c = 0; c < kCoins; ++c) {
                SaveFile save(dir.path);  // as a collected coin does: read and write in one group
                // The other run must be kept out from the read to the store. If both read 7 and
                // both wrote 8, one coin would be lost and the total would end below 1000.
                save.write(key::money, save.read(key::money, 0) + 1);
                save.close();
            }
            ::_exit(0);
        }
        runs.push_back(child);
    }
    for (pid_t run : runs) {
        int status = 0;
        ::waitpid(run, &status, 0);
        // Tells a run that crashed apart from coins that were lost, as the parent sees a child's
        // trouble only in its exit status.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(SaveFile(dir.path).read(key::money, 0), 2 * kCoins);
}

// Runs two groups on the folder, the second writing, and returns what was said on stderr.
std::string two_groups(const fs::path& dir, double& money_read, bool& stored) {
    testing::internal::CaptureStderr();
    // This SaveFile is a temporary that ends with the statement, so the first group is over before
    // the second begins. The default of -1 shows when nothing could be read.
    money_read = SaveFile(dir).read(key::money, -1);
    SaveFile save(dir);
    save.write(key::hp, 1);
    // close reports whether the group reached the disk, which the callers check along with the
    // message.
    stored = save.close();
    return testing::internal::GetCapturedStderr();
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Moves on by one character after each match and ends when find gives npos.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(SaveFaults, APipeOrADeviceAsTheSaveGivesTheDefaultsAndIsLeftAlone) {
    for (const char* what : {"pipe", "link to a device"}) {
        SCOPED_TRACE(what);
        TempDir dir;
        const fs::path file = dir.path / "gamedata.ini";
        if (std::string(what) == "pipe") {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else {
            // /dev/zero never comes to an end, so trying to read it whole would not finish.
            fs::create_symlink("/dev/zero", file);
        }
        // Both start as the opposite of what is expected, so a value left unset would fail the
        // checks.
        double money = 0;
        bool stored = true;
        const std::string said = two_groups(dir.path, money, stored);  // a blocking open would hang here
        EXPECT_EQ(money, -1);
        EXPECT_FALSE(stored);
        // Both groups meet the same obstacle, but it may be reported only once.
        EXPECT_EQ(count_of(said, "not a regular file"), 1u) << said;
        if (std::string(what) == "pipe") {
            struct stat st {};
            // lstat looks at the path itself and does not open it, so the pipe cannot block the
            // check.
            ASSERT_EQ(::lstat(file.c_str(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        } else {
            // The link must still be there: renaming a new file over it would have left a plain
            // file in its place.
            EXPECT_TRUE(fs::is_symlink(file));
            EXPECT_EQ(fs::read_symlink(file), "/dev/zero");
        }
    }
}

TEST(SaveFaults, ALinkedSaveIsStoredThroughTheLinkIntoItsTarget) {
    TempDir dir;
    const fs::path elsewhere = dir.path / "synced";
    fs::create_directories(elsewhere);
    const fs::path target = elsewhere / "my save.ini";
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the save is opened.
    std::ofstream(target) << "[save1]\nmoney=40\n";
    ::chmod(target.c_str(), 0640);
    const fs::path data = dir.path / "data";
    fs::create_directories(data);
    // A relative link is resolved from the folder that holds it, here data, and not from the
    // working directory.
    fs::create_symlink("../synced/my save.ini", data / "gamedata.ini");

    SaveFile save(data);
    save.write(key::money, save.read(key::money, 0) + 1);
    ASSERT_TRUE(save.close());

    EXPECT_TRUE(fs::is_symlink(data / "gamedata.ini"));
    // Goes up from 40 to 41 in the target, which shows that both the read and the store followed
    // the link.
    EXPECT_EQ(slurp(target), "[save1]\nmoney=41\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask leaves only the permission bits; a replacement file has to take over the 0640 set
    // on the old one.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Neither the target's folder nor the link's may keep a temporary file.
    EXPECT_EQ(temporaries_in(elsewhere), std::vector<std::string>{});
    EXPECT_EQ(temporaries_in(data), std::vector<std::string>{});
}

TEST(SaveFaults, ASaveTooLargeToReadWholeIsKeptAndSaidOnce) {
    TempDir dir;
    const fs::path file = dir.path / "gamedata.ini";
    const std::size_t cap = engine::IniFile::max_file_bytes;
    // "lives" lies wholly past the cap; "money=123456789" is cut by it after "money=12".
    std::string text = "[save1]\nhp=1\n";
    const std::string cut = "money=123456789\n";
    while (text.size() + 64 < cap - 8) text += "; " + std::string(60, 'x') + "\n";
    // A filler line is three bytes longer than its run of y's: "; " in front and the newline
    // behind. Taking those off makes the text end exactly 8 bytes before the cap, and "money=12"
    // is 8 bytes long.
    text += "; " + std::string(cap - 8 - text.size() - 3, 'y') + "\n";
    text += cut + "lives=3\n";
    // Checks the filler arithmetic, since the test means nothing unless the cap falls inside the
    // number.
    ASSERT_EQ(text.find(cut) + 8, cap);
    std::ofstream(file, std::ios::binary) << text;

    double money = 0;
    bool stored = true;
    const std::string said = two_groups(dir.path, money, stored);
    // Reading 12 would be worse than reading nothing, as it looks like a real amount.
    EXPECT_EQ(money, -1) << "a line cut at the cap is not read";
    EXPECT_EQ(SaveFile(dir.path).read(key::hp, 0), 1) << "what was read whole is there";
    EXPECT_EQ(SaveFile(dir.path).read(key::lives, -1), -1);
    EXPECT_FALSE(stored);
    // Storing only what was read would have dropped the money and lives lines, so the file must
    // stay byte for byte.
    EXPECT_EQ(slurp(file), text);
    EXPECT_EQ(count_of(said, "larger than"), 1u) << said;
}

TEST(SaveFaults, StaleTemporaryFilesOfTheSaveGoAtStartUpAndNothingElseDoes) {
    TempDir dir;
    std::ofstream(dir.path / "gamedata.ini") << "[save1]\nmoney=3\n";
    // Both have exactly six characters after ".tmp.". The names to keep each miss that shape: a
    // longer ending, an empty one, another file's name, or no ".tmp." at all.
    const std::vector<std::string> stale = {"gamedata.ini.tmp.AbC123", "gamedata.ini.tmp.zz9_Q0"};
    const std::vector<std::string> kept = {"gamedata.ini", "gamedata.ini.tmp.notes.txt",
                                           "other.ini.tmp.AbC123", "gamedata.ini.tmp.", "gamedata.ini.bak"};
    for (const auto& name : stale) std::ofstream(dir.path / name) << "[save1]\nmoney=1\n";
    for (const auto& name : kept)
        if (name != "gamedata.ini") std::ofstream(dir.path / name) << "mine\n";

    // Creates a whole session instead of calling tidy, to show that starting the game does the
    // cleaning.
    game::SessionOptions o;
    o.asset_dir = NR_ASSET_DIR;
    o.data_dir = dir.path;
    std::vector<std::string> errors;
    ASSERT_TRUE(game::Session::create(o, errors));

    for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir.path / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.path / name)) << name;
    // Still 3 and not the 1 from the stale files: they are removed, never taken over as the save.
    EXPECT_EQ(SaveFile(dir.path).read(key::money, 0), 3);
}

}  // namespace
