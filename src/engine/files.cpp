#include "engine/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

// --- Reading -------------------------------------------------------------------------------------

FileRead read_regular_file(const fs::path& path, std::size_t cap, std::string& out) {
    out.clear();
    // Without O_NONBLOCK the open of a pipe would wait for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileRead::absent : FileRead::failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return FileRead::failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileRead::not_regular;
    }
    // One byte past the cap tells a file that is too large, even one that grew since fstat.
    const std::size_t want = cap + 1;
    out.resize(std::min<std::size_t>(want, st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096));
    std::size_t got = 0;
    FileRead result = FileRead::ok;
    for (;;) {
        if (got == out.size()) {
            if (out.size() >= want) break;
            out.resize(std::min(want, out.size() * 2));
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result = FileRead::failed;
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    if (result == FileRead::failed) {
        out.clear();
        return result;
    }
    if (got > cap) {
        out.resize(cap);
        return FileRead::too_large;
    }
    return FileRead::ok;
}

std::string describe(FileRead result, std::size_t cap) {
    switch (result) {
        case FileRead::ok: return "read";
        case FileRead::absent: return "no such file";
        case FileRead::not_regular: return "not a regular file";
        case FileRead::too_large: return "larger than " + std::to_string(cap) + " bytes";
        case FileRead::failed: return "cannot be read";
    }
    return "cannot be read";
}

bool same_file(const fs::path& a, const fs::path& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // One of them does not exist yet: the same file only if both are spelled to the same place.
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, ea), ea),
                   cb = fs::weakly_canonical(fs::absolute(b, eb), eb);
    return !ea && !eb && ca == cb;
}

bool resolve_links(const fs::path& path, fs::path& out) {
    fs::path at = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const auto st = fs::symlink_status(at, ec);
        if (ec || !fs::is_symlink(st)) {
            out = at;  // absent or not a link: this is where the file is
            return true;
        }
        fs::path next = fs::read_symlink(at, ec);
        if (ec) return false;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return false;
}

fs::path program_dir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

// --- Making replacements durable ------------------------------------------------------------------

namespace {

bool sync_directory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;  // the folder is gone, and with it what was to be kept
    // Some file systems cannot sync a folder (EINVAL); there the rename is as safe as they make it.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

// One thread that syncs the files handed to it, then their folders, so that the frame that stored
// them goes on at once. Replacements made close together share one folder sync.
class DurabilityWorker {
public:
    DurabilityWorker() : owner_(::getpid()), thread_([this] { run(); }) {}
    ~DurabilityWorker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    pid_t owner() const { return owner_; }

    void hand_over(int fd, fs::path dir) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back({fd, std::move(dir)});
        }
        wake_.notify_all();
    }

    void wait_until_idle() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
    }

    bool take_failure() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(failed_, false);
    }

private:
    struct Job {
        int fd;
        fs::path dir;
    };

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left to sync
            std::vector<Job> batch;
            batch.swap(jobs_);
            busy_ = true;
            lock.unlock();
            bool ok = true;
            std::vector<fs::path> dirs;
            for (const Job& job : batch) {
                ok = ::fsync(job.fd) == 0 && ok;
                ::close(job.fd);
                if (std::find(dirs.begin(), dirs.end(), job.dir) == dirs.end()) dirs.push_back(job.dir);
            }
            for (const fs::path& dir : dirs) ok = sync_directory(dir) && ok;
            lock.lock();
            busy_ = false;
            if (!ok) failed_ = true;
            idle_.notify_all();
        }
    }

    pid_t owner_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::vector<Job> jobs_;
    bool busy_ = false, stop_ = false, failed_ = false;
    std::thread thread_;  // last: it starts once everything above is built
};

DurabilityWorker* g_worker = nullptr;

// A forked child has the parent's worker object but not its thread: it starts one of its own and
// leaves the parent's alone. At exit the worker finishes what it was handed, so nothing stored is
// left unsynced when the game quits.
DurabilityWorker& worker() {
    if (!g_worker || g_worker->owner() != ::getpid()) g_worker = new DurabilityWorker();
    return *g_worker;
}

struct FinishAtExit {
    ~FinishAtExit() {
        if (g_worker && g_worker->owner() == ::getpid()) {
            delete g_worker;
            g_worker = nullptr;
        }
    }
} g_finish_at_exit;

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

constexpr std::string_view kTempInfix = ".tmp.";
constexpr std::size_t kTempSuffixLength = 6;  // mkstemp's XXXXXX

}  // namespace

namespace {
std::atomic<uint64_t> g_replacements{0};
}  // namespace

uint64_t replacements_begun() { return g_replacements.load(); }

FileStamp file_stamp(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
            static_cast<uint64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

bool replace_file(const fs::path& path, std::string_view bytes) {
    g_replacements.fetch_add(1);
    fs::path target;
    if (!resolve_links(path, target)) return false;
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return false;  // a pipe or a device is not replaced by a file
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";

    std::string temp = target.string() + std::string(kTempInfix) + std::string(kTempSuffixLength, 'X');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    if (exists) ::fchmod(fd, old.st_mode & 0777);
    if (!write_all(fd, bytes) || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    // The contents are in place for every reader now; the worker waits for the disk.
    worker().hand_over(fd, dir);
    return true;
}

bool write_whole_file(const fs::path& path, std::string_view bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = write_all(fd, bytes);
    if (!ok) error = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

void wait_until_durable() {
    if (g_worker && g_worker->owner() == ::getpid()) g_worker->wait_until_idle();
}

bool durability_failed() { return g_worker && g_worker->owner() == ::getpid() && g_worker->take_failure(); }

void remove_stale_temporaries(const fs::path& path) {
    fs::path target;
    if (!resolve_links(path, target)) return;
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    const std::string prefix = target.filename().string() + std::string(kTempInfix);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kTempSuffixLength || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::error_code kind;
        if (!fs::is_regular_file(fs::symlink_status(it->path(), kind))) continue;
        fs::remove(it->path(), kind);
    }
}

// --- Locks ---------------------------------------------------------------------------------------

namespace {

struct HeldLock {
    int fd;
    int count;
};

std::mutex g_locks_mutex;
std::map<std::string, HeldLock> g_locks;
pid_t g_locks_owner = 0;

}  // namespace

FileLock::FileLock(const fs::path& lock_path) {
    const std::string key = lock_path.lexically_normal().string();
    std::lock_guard<std::mutex> guard(g_locks_mutex);
    // A forked child inherits the parent's descriptors, not its locks' ownership: it starts afresh.
    if (g_locks_owner != ::getpid()) {
        g_locks.clear();
        g_locks_owner = ::getpid();
    }
    if (auto it = g_locks.find(key); it != g_locks.end()) {
        ++it->second.count;
        key_ = key;
        return;
    }
    int fd = ::open(key.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) fd = ::open(key.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    // Other runs hold it only for the few microseconds of a group, so waiting is short.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd);
        return;
    }
    g_locks[key] = {fd, 1};
    key_ = key;
}

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock&& other) noexcept : key_(std::exchange(other.key_, {})) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        key_ = std::exchange(other.key_, {});
    }
    return *this;
}

void FileLock::release() {
    if (key_.empty()) return;
    std::lock_guard<std::mutex> guard(g_locks_mutex);
    if (g_locks_owner == ::getpid()) {
        if (auto it = g_locks.find(key_); it != g_locks.end() && --it->second.count == 0) {
            ::flock(it->second.fd, LOCK_UN);
            ::close(it->second.fd);
            g_locks.erase(it);
        }
    }
    key_.clear();
}

}  // namespace engine
