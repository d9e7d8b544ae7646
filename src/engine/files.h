#pragma once
// Reading what comes from outside and replacing the one file the game rewrites, without trusting the
// disk: nothing read blocks on a pipe or a device or runs past a size cap, a replacement is all or
// nothing, and a group of accesses can hold a lock that other runs of the game on the same folder
// respect.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class FileRead {
    ok,
    absent,       // no such file
    not_regular,  // a folder, a pipe, a device: refused without reading
    too_large,    // more than the cap: the first `cap` bytes were read
    failed,       // it exists but could not be read (no permission, an I/O error)
};

// Reads a regular file of at most `cap` bytes into `out`. The file is opened without blocking and
// looked at before a byte is read, so a pipe or a device never stalls or floods the game.
FileRead read_regular_file(const std::filesystem::path& path, std::size_t cap, std::string& out);
// What went wrong, for a message: "not a regular file", "larger than 1048576 bytes", ...
std::string describe(FileRead result, std::size_t cap);

// Writes a whole output file (a screenshot), checking every write and the close: false with the
// system's reason in `error` when any of them failed (a full disk, say).
bool write_whole_file(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// Whether two paths name one file, however they are spelled (links, "..", hard links).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// The file a chain of symbolic links finally names (the path itself when it is no link). False when
// the chain loops or cannot be read.
bool resolve_links(const std::filesystem::path& path, std::filesystem::path& out);

// The folder of the running program, links resolved; empty where the system cannot tell.
std::filesystem::path program_dir();

// Replaces the file with `bytes` in one step: the bytes go to a temporary file in the folder of the
// file (of a link's target, so the link stays a link), which is renamed over it. A crash at any
// moment leaves the old contents or the new, and the next read sees the new ones at once. Waiting
// for the disk is left to a worker thread that makes the file and its folder durable a moment
// later, so the caller never waits for it. False, with the old file untouched, when any step fails.
bool replace_file(const std::filesystem::path& path, std::string_view bytes);
// How many replacements this program has begun: it counts up before a replacement touches the disk.
uint64_t replacements_begun();
// Returns once every replacement made so far is on the disk.
void wait_until_durable();
// True once after the worker failed to make a replacement durable (a failing disk).
bool durability_failed();
// Temporary files that replace_file leaves behind when the program dies between creating one and
// renaming it. Call with the lock of the file held, so that no other run's temporary file is taken.
void remove_stale_temporaries(const std::filesystem::path& path);

// What tells one state of a file from another without reading it: a replacement puts a new file in
// the old one's place, so the stamp changes with every store, whichever program made it. A path
// that names no file has the stamp of no file.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp file_stamp(const std::filesystem::path& path);

// An advisory lock on a file (created if needed), held until destruction. It is shared by all the
// locks of one path in the process, so groups may nest; across processes it serialises. held() is
// false where no lock can be had at all (a read-only folder): the caller goes on without one.
class FileLock {
public:
    FileLock() = default;
    explicit FileLock(const std::filesystem::path& lock_path);
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return !key_.empty(); }
    void release();

private:
    std::string key_;
};

}  // namespace engine
