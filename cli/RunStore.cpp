/*
 * Saves each run of rolled commands as a file in a per-user state folder, then reads those files
 * back. A file holds a text header (the magic line, "began", an optional escaped "list" path, and
 * the first sheet's reference) followed by one command letter for each later sheet. TRunRecorder
 * makes or continues a file and appends letters to it while it holds an exclusive flock on it; a
 * detached TSync thread runs fdatasync after writes and closes the descriptor once the recorder
 * lets it go. ReadRun and ListRuns open files through OpenToRead and parse them with ParseRun, and
 * they report a damaged file as a reason instead of failing. Create prunes old runs before it
 * makes a new one and leaves alone any file that another process holds locked.
 */
#include "RunStore.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Prune and ParseRun compare a file's first bytes with Magic byte for byte; MagicName lets
// ParseRun tell a header from another version apart from a file that is no run at all.
constexpr std::string_view Magic = "quillovar run 1\n";
constexpr std::string_view MagicName = "quillovar run ";
constexpr std::string_view Suffix = ".run";

// Only a non-empty path that begins with a slash counts, so a relative or empty XDG_STATE_HOME or
// HOME is passed over.
bool Absolute(const std::optional<std::string>& folder)
{
    return folder && !folder->empty() && folder->front() == '/';
}

// Adds a slash only when the folder lacks one, so "/x" and "/x/" joined with "runs" both give
// "/x/runs"; folder must not be empty, because back() reads its last character.
std::string Joined(std::string folder, std::string_view name)
{
    if (folder.back() != '/')
        folder += '/';
    return folder.append(name);
}

std::string Because(int error)
{
    return std::strerror(error);
}

bool IsCommand(char c)
{
    return c == static_cast<char>(TRunCommand::Surge) || c == static_cast<char>(TRunCommand::Dweomer);
}

bool IsRunName(std::string_view name)
{
    // Something must come before ".run" and the name must not start with a dot, so ".run" itself
    // and hidden files such as ".a.run" are not runs.
    return name.size() > Suffix.size() && name.front() != '.' && name.ends_with(Suffix);
}

// Writes all of `bytes`, or gives the error number that stopped it.
int WriteAll(int fd, std::string_view bytes)
{
    // A short write leaves the rest for the next pass and EINTR retries; any other error returns
    // at once, and the bytes already written stay in the file.
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return 0;
}

// What a file holds from its start, up to MaxRunFileBytes and one byte more,
// or the error number that stopped the read.
int ReadAll(int fd, std::string& bytes)
{
    bytes.clear();
    char chunk[65536];
    // pread reads from offset 0, so the descriptor's position and O_APPEND don't matter; reading
    // stops at end of file or once more than MaxRunFileBytes are held, so an oversized file is
    // never read whole and ParseRun then refuses it by its size.
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, chunk, sizeof chunk, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0 || bytes.size() > MaxRunFileBytes)
            return 0;
        bytes.append(chunk, static_cast<std::size_t>(got));
        at += got;
    }
}

// Now, as a header and as a file name write it.
struct TNow {
    std::string Stamp; // 2026-12-17T21:15:00.123Z
    std::string Name;  // 20261217T211500Z
};

// Both strings come from the same instant, so the header's time and the file name agree; the
// milliseconds are tv_nsec divided by a million, so 123456789 ns gives ".123Z".
TNow Now()
{
    std::timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm utc{};
    ::gmtime_r(&now.tv_sec, &utc);
    char stamp[40], name[24];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    std::strftime(name, sizeof name, "%Y%m%dT%H%M%SZ", &utc);
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(now.tv_nsec / 1'000'000));
    return {std::string(stamp) + millis, name};
}

// The reference line comes last because ParseRun stops the header there and reads every byte after
// it as command letters; escaping the list path keeps a line break in a file name from ending the
// line early.
std::string Header(const std::string& began, const std::optional<std::string>& list, const TReference& first)
{
    std::string header(Magic);
    header += "began " + began + '\n';
    if (list)
        header += "list " + EscapePath(*list) + '\n';
    header += "reference " + FormatReference(first) + '\n';
    return header;
}

// A run from the bytes of its file; its later commands kept when asked.
TReadRun ParseRun(const std::string& path, std::string_view bytes, bool withCommands)
{
    TReadRun read;
    // Fills Why and hands back a read with no Run, which is how every refusal below ends.
    const auto damaged = [&](std::string why) {
        read.Why = std::move(why);
        return read;
    };
    if (bytes.size() > MaxRunFileBytes)
        return damaged("it holds more than " + std::to_string(MaxRunFileBytes) + " bytes, more than a run is saved in");
    // A file that starts with "quillovar run " and has a line break came from another version; a
    // file whose bytes are a prefix of Magic is cut short; anything else is no run.
    if (!bytes.starts_with(Magic)) {
        if (bytes.starts_with(MagicName) && bytes.find('\n') != std::string_view::npos)
            return damaged("it was saved by another version of quillovar (" +
                           std::string(bytes.substr(0, bytes.find('\n'))) + ")");
        return damaged(Magic.starts_with(bytes) ? "its header is cut short" : "it is no run saved by quillovar");
    }
    TSavedRun run;
    run.Path = path;
    std::size_t at = Magic.size();
    bool began = false;
    for (int line = 2;; ++line) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            return damaged("its header is cut short");
        const std::string_view text = bytes.substr(at, end - at);
        at = end + 1;
        const std::size_t blank = text.find(' ');
        const std::string_view key = text.substr(0, blank);
        // The value is whatever follows the first space, so a line with no space has an empty
        // value, which both "began" and "list" refuse.
        const std::string value(blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1));
        if (key == "began" && !began && !value.empty()) {
            run.Began = value;
            began = true;
        } else if (key == "list" && !run.List) {
            run.List = UnescapePath(value);
            if (!run.List)
                return damaged("line " + std::to_string(line) + " of its header holds no path");
        } else if (key == "reference" && began) {
            TReferenceParse parse = ParseReference(value);
            if (!parse.Reference)
                return damaged("its reference is no reference: " + parse.Error);
            run.First = std::move(*parse.Reference);
            break;
        } else {
            return damaged("line " + std::to_string(line) + " of its header is not understood");
        }
    }
    // Only the leading command letters after the header are commands. From the first other byte
    // on, everything counts in Dropped, in bytes: three letters and then a line break give three
    // commands and Dropped 1.
    const std::string_view later = bytes.substr(at);
    const std::size_t commands =
        static_cast<std::size_t>(std::find_if_not(later.begin(), later.end(), IsCommand) - later.begin());
    run.Sheets = run.First.Commands.size() + commands;
    run.Dropped = later.size() - commands;
    if (withCommands)
        run.Later = later.substr(0, commands);
    read.Run = std::move(run);
    return read;
}

// Opens a file of the folder to read it, never a link, a FIFO or a device.
int OpenToRead(const std::string& path, int flags, std::string& why)
{
    // O_NOFOLLOW makes a final symbolic link fail with ELOOP, O_NONBLOCK keeps the open of a FIFO
    // from blocking, and fstat below refuses anything that is not a regular file; errno is put
    // back so that Continue can read it after the failure.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        why = error == ELOOP ? "it is a symbolic link" : Because(error);
        errno = error;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "it is no regular file";
        ::close(fd);
        return -1;
    }
    return fd;
}

// An empty file gives neither a run nor a reason, and the caller decides: ReadRun calls it "holds
// no sheet yet" and ListRuns leaves it out. Changed is the modification time that the listing
// sorts by.
TReadRun ReadOpen(int fd, const std::string& path, bool withCommands)
{
    struct stat st {};
    std::string bytes;
    if (const int error = ReadAll(fd, bytes); error != 0)
        return {std::nullopt, Because(error)};
    if (bytes.empty())
        return {std::nullopt, {}};
    TReadRun read = ParseRun(path, bytes, withCommands);
    if (read.Run && ::fstat(fd, &st) == 0)
        read.Run->Changed = st.st_mtim;
    return read;
}

// True only when a is strictly later, by seconds first and then nanoseconds; equal times are newer
// neither way, and the listing's tiebreak relies on that.
bool Newer(const std::timespec& a, const std::timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Makes the folder and those above it that are missing, each 0700.
std::optional<std::string> MakeFolders(const std::string& folder)
{
    // The search starts at index 1 so that the root slash makes no empty part: "/a/b" makes "/a"
    // and then "/a/b". EEXIST is passed over even when the name is a file, and the O_DIRECTORY
    // open below catches that case.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return "cannot make the folder " + part + ": " + Because(errno);
        if (slash == std::string::npos)
            break;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return "cannot open the folder " + folder + ": " + Because(errno);
    ::close(fd);
    return std::nullopt;
}

// Drops the runs of `folder` beyond the newest `keep`, but those a window
// holds.  An empty file counts as a run: a window that holds none yet.
void Prune(const std::string& folder, std::size_t keep)
{
    // A folder that can't be opened prunes nothing, and no error is reported.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    struct TFound {
        std::string Name;
        std::timespec Changed;
    };
    std::vector<TFound> found;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsRunName(entry->d_name))
            continue;
        struct stat st {};
        // Links and anything that is not a regular file are left out of the count and never
        // removed.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            found.push_back({entry->d_name, st.st_mtim});
    }
    // Sorted newest first, so every index from keep on is an older run.
    std::sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) { return Newer(a.Changed, b.Changed); });
    for (std::size_t i = keep; i < found.size(); ++i) {
        const int fd = ::openat(::dirfd(dir), found[i].Name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // Only runs: a file of anything else is the user's to remove.
        char start[Magic.size()];
        const ssize_t got = ::pread(fd, start, sizeof start, 0);
        // Only an empty file, or one that starts with Magic, is removed, and only when the
        // non-blocking exclusive lock succeeds, so a file a recorder holds stays and another
        // version's runs are kept.
        const bool isRun =
            got == 0 || (got == static_cast<ssize_t>(sizeof start) && std::string_view(start, sizeof start) == Magic);
        if (isRun && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), found[i].Name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

// XDG_STATE_HOME is tried before HOME: a relative stateHome with home "/h" gives
// "/h/.local/state/quillovar/runs", and none comes back when neither path is absolute.
std::optional<std::string> RunFolder(const std::optional<std::string>& stateHome,
                                     const std::optional<std::string>& home)
{
    if (Absolute(stateHome))
        return Joined(*stateHome, "quillovar/runs");
    if (Absolute(home))
        return Joined(*home, ".local/state/quillovar/runs");
    return std::nullopt;
}

std::optional<std::string> RunFolder()
{
    // An unset variable gives none; one set but empty gives "", which Absolute refuses.
    const auto variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    return RunFolder(variable("XDG_STATE_HOME"), variable("HOME"));
}

std::string EscapePath(const std::string& path)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(path.size());
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        // Controls below 0x20, DEL and the backslash become \xNN in uppercase hex, so a line feed
        // becomes "\x0A". The backslash is escaped too, so UnescapePath can read every backslash
        // as the start of an escape. Bytes from 0x80 up are left as they are.
        if (b < 0x20 || b == 0x7F || b == '\\') {
            escaped += "\\x";
            escaped += Digits[b >> 4];
            escaped += Digits[b & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Refuses a raw control byte, a backslash not followed by 'x' and two uppercase hex digits, and a
// result that is empty.
std::optional<std::string> UnescapePath(const std::string& escaped)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    std::string path;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const auto b = static_cast<unsigned char>(escaped[i]);
        if (b < 0x20 || b == 0x7F)
            return std::nullopt;
        if (b != '\\') {
            path += escaped[i];
            continue;
        }
        // An escape needs three more characters after the backslash; fewer means the escape was
        // cut off.
        if (i + 3 >= escaped.size())
            return std::nullopt;
        const int high = digit(escaped[i + 2]), low = digit(escaped[i + 3]);
        if (escaped[i + 1] != 'x' || high < 0 || low < 0)
            return std::nullopt;
        path += static_cast<char>(high << 4 | low);
        i += 3;
    }
    if (path.empty())
        return std::nullopt;
    return path;
}

// The first reference with the later letters added to it, which is the reference of the last sheet
// saved; Later is empty when the run was read without its commands.
TReference TSavedRun::Last() const
{
    TReference last = First;
    last.Commands += Later;
    return last;
}

TReadRun ReadRun(const std::string& path)
{
    TReadRun read;
    const int fd = OpenToRead(path, O_RDONLY, read.Why);
    if (fd < 0)
        return read;
    read = ReadOpen(fd, path, true);
    ::close(fd);
    // An empty file is turned into a reason here, since a single run that was asked for and has no
    // sheet is a problem.
    if (!read.Run && read.Why.empty())
        read.Why = "it holds no sheet yet";
    return read;
}

TStoreListing ListRuns(const std::string& folder, bool withCommands)
{
    TStoreListing listing;
    DIR* dir = ::opendir(folder.c_str());
    // A missing folder gives an empty listing with no error; any other failure to open it sets
    // Error.
    if (!dir) {
        if (errno != ENOENT)
            listing.Error = errno;
        return listing;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    // Names are sorted so that problems come in name order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = Joined(folder, name);
        if (!IsRunName(name)) {
            listing.Problems.push_back({path, "its name does not end in .run: it is no saved run"});
            continue;
        }
        std::string why;
        const int fd = OpenToRead(path, O_RDONLY, why);
        if (fd < 0) {
            // A run pruned or finished meanwhile is simply gone.
            if (why != Because(ENOENT))
                listing.Problems.push_back({path, why});
            continue;
        }
        TReadRun read = ReadOpen(fd, path, withCommands);
        ::close(fd);
        if (read.Run)
            listing.Runs.push_back(std::move(*read.Run));
        else if (!read.Why.empty())
            listing.Problems.push_back({path, read.Why});
    }
    // Newest modification first; runs with the same time come in descending path order, which
    // Newer's strictness allows.
    std::stable_sort(listing.Runs.begin(), listing.Runs.end(), [](const TSavedRun& a, const TSavedRun& b) {
        return Newer(a.Changed, b.Changed) || (!Newer(b.Changed, a.Changed) && a.Path > b.Path);
    });
    return listing;
}

// ---- TRunRecorder ---------------------------------------------------------------

// The thread that flushes the run's file to the disk after each write, and
// closes it once the recorder is done with it.
struct TRunRecorder::TSync {
    // After each flush the thread waits this long, or until End, so writes made in the meantime
    // share the next flush.
    static constexpr std::chrono::milliseconds Pause{20};

    std::mutex Lock;
    std::condition_variable Wake;
    bool Dirty = false;
    bool End = false;
    int Fd = -1;
    int FolderFd = -1; // flushed once, so that the file's name is on the disk too
    // Only the first fdatasync error is kept, because the compare and exchange succeeds only while
    // the value is 0; Save reads it and stops saving.
    std::atomic<int> Error{0};

    // Wakes the thread only when it has nothing to do yet: while it flushes
    // or pauses, the sheets made meanwhile cost one flag.
    void Ask()
    {
        {
            const std::lock_guard held(Lock);
            // When Dirty was already set, the thread has not yet taken the last request and will
            // flush anyway, so no wakeup is needed.
            if (std::exchange(Dirty, true))
                return;
        }
        Wake.notify_one();
    }
    void Finish()
    {
        {
            const std::lock_guard held(Lock);
            End = true;
        }
        Wake.notify_one();
    }
    // The thread holds its own shared_ptr, so the TSync outlives the recorder after Release resets
    // Sync.
    static void Work(const std::shared_ptr<TSync>& sync)
    {
        std::unique_lock held(sync->Lock);
        for (;;) {
            sync->Wake.wait(held, [&] { return sync->Dirty || sync->End; });
            if (sync->Dirty) {
                sync->Dirty = false;
                // The lock is let go during fsync so that Ask on the window's thread doesn't wait
                // for the disk.
                held.unlock();
                if (sync->FolderFd >= 0) {
                    ::fsync(sync->FolderFd);
                    ::close(sync->FolderFd);
                    sync->FolderFd = -1;
                }
                // EINVAL, a descriptor that can't be synced, is not treated as a write error.
                if (::fdatasync(sync->Fd) != 0 && errno != EINVAL) {
                    int none = 0;
                    sync->Error.compare_exchange_strong(none, errno);
                }
                held.lock();
                // Sheets made faster than this are flushed together: a key
                // held down costs the disk no more than a few flushes a
                // second, and the window's thread no time.
                sync->Wake.wait_for(held, Pause, [&] { return sync->End; });
                continue;
            }
            if (sync->FolderFd >= 0)
                ::close(sync->FolderFd);
            ::close(sync->Fd);
            return;
        }
    }
};

TRunRecorder::TRunRecorder(std::string folder, std::optional<std::string> list, std::string began)
    : Folder(std::move(folder)), List(std::move(list)), Began(std::move(began))
{
    // Named from anywhere: a run may go on in another folder.
    if (List && !List->empty() && List->front() != '/') {
        // A relative list path is made absolute against the current folder; if getcwd fails, it
        // stays relative.
        if (char* here = ::getcwd(nullptr, 0)) {
            List = Joined(here, *List);
            std::free(here);
        }
    }
}

TRunRecorder::~TRunRecorder()
{
    Release();
}

// Can be called more than once: afterwards Fd is -1 and Sync is empty, so Stop and the destructor
// may both call it.
void TRunRecorder::Release()
{
    // The flushing thread closes the file in its own time; the run is let go
    // now, so that a window that takes it up next writes into this file.
    if (Fd >= 0)
        ::flock(Fd, LOCK_UN);
    if (Sync)
        Sync->Finish();
    else if (Fd >= 0)
        ::close(Fd);
    Sync.reset();
    Fd = -1;
}

std::optional<std::string> TRunRecorder::Stop(std::string why)
{
    // Once Problem is set, Save returns at once, so a stop is reported a single time and later
    // saves do nothing.
    Problem = std::move(why);
    Release();
    return Problem;
}

void TRunRecorder::StartSync(bool folderToo)
{
    auto sync = std::make_shared<TSync>();
    sync->Fd = Fd;
    if (folderToo)
        sync->FolderFd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    try {
        // When no thread can be made, Sync stays empty, nothing is flushed by this code, and
        // Release closes Fd itself.
        std::thread(TSync::Work, sync).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the writes still reach the page cache, which
        // the system flushes in its own time.
        if (sync->FolderFd >= 0)
            ::close(sync->FolderFd);
        return;
    }
    Sync = std::move(sync);
    // The first request flushes what was written before the thread started, such as the header
    // from Create.
    Sync->Ask();
}

std::unique_ptr<TRunRecorder> TRunRecorder::Continue(const std::string& path)
{
    // The folder is the path's directory, or "." when the path has no slash.
    const std::size_t slash = path.find_last_of('/');
    auto recorder =
        std::make_unique<TRunRecorder>(slash == std::string::npos ? "." : path.substr(0, slash), std::nullopt);
    std::string why;
    const int fd = OpenToRead(path, O_RDWR | O_APPEND, why);
    if (fd < 0) {
        // A run that may be read but not written is shown all the same,
        // and not saved.
        const int error = errno;
        // A run that can be read but not written is still handed over in Continued, while Stop
        // keeps it from being saved.
        if (error == EACCES || error == EROFS || error == EPERM) {
            if (TReadRun read = ReadRun(path); read.Run) {
                recorder->Continued = std::move(read.Run);
                recorder->Stop("cannot write " + path + ": " + why);
                return recorder;
            }
        }
        recorder->Stop(path + ": " + why);
        return recorder;
    }
    // held is true when the lock fails, meaning another process holds the run.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    struct stat st {};
    // Having the lock, the file may still have been pruned between open and lock, in which case it
    // has no links left.
    if (!held && (::fstat(fd, &st) != 0 || st.st_nlink == 0)) {
        ::close(fd);
        recorder->Stop(path + ": the run was removed as it was opened");
        return recorder;
    }
    TReadRun read = ReadOpen(fd, path, true);
    if (!read.Run) {
        ::close(fd);
        recorder->Stop(path + ": " + (read.Why.empty() ? "it holds no sheet yet" : read.Why));
        return recorder;
    }
    recorder->List = read.Run->List;
    recorder->Began = read.Run->Began;
    // With no Fd and no Problem, the next Save that has new sheets goes to Create, which starts a
    // new file with this run's list and begin time.
    if (held) {
        // Another window saves into it: this one goes on in a file of its own.
        ::close(fd);
        recorder->Continued = std::move(read.Run);
        return recorder;
    }
    // Cutting off the dropped bytes lets the appended letters follow the last command directly: a
    // file of 100 bytes with 1 dropped becomes 99 bytes, and FileBytes is 99.
    if (read.Run->Dropped > 0 && ::ftruncate(fd, st.st_size - static_cast<off_t>(read.Run->Dropped)) != 0) {
        const int error = errno;
        ::close(fd);
        recorder->Stop(path + ": cannot drop what follows its last command: " + Because(error));
        recorder->Continued = std::move(read.Run);
        return recorder;
    }
    recorder->Fd = fd;
    recorder->FilePath = path;
    recorder->FileBytes = static_cast<std::size_t>(st.st_size) - read.Run->Dropped;
    recorder->SavedSheets = read.Run->Sheets;
    recorder->Continued = std::move(read.Run);
    recorder->StartSync(false);
    return recorder;
}

std::optional<std::string> TRunRecorder::Create(const TSessionHistory& history)
{
    if (const std::optional<std::string> why = MakeFolders(Folder))
        return Stop(*why);
    // Keeps one fewer than KeptRuns, which leaves room for the file made below.
    Prune(Folder, KeptRuns - 1);
    const TNow now = Now();
    if (Began.empty())
        Began = now.Stamp;
    std::string bytes = Header(Began, List, history.Reference(0));
    // The header's reference holds the first sheet, so only the last reference's commands from the
    // second letter on follow it.
    if (history.Size() > 1)
        bytes += history.Reference(history.Size() - 1).Commands.substr(1);
    if (bytes.size() > MaxRunFileBytes)
        return Stop("the run is longer than a run is saved");
    std::random_device random;
    // The name joins the time, the process id and a random 32-bit value; an existing name or a
    // failed lock is retried with a new random value, up to 16 times.
    for (int attempt = 0;; ++attempt) {
        char name[96];
        std::snprintf(name, sizeof name, "%s-%ld-%08x.run", now.Name.c_str(), static_cast<long>(::getpid()),
                      static_cast<unsigned>(random()));
        const std::string path = Joined(Folder, name);
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd < 0 && errno == EEXIST && attempt < 16)
            continue;
        if (fd < 0)
            return Stop("cannot make " + path + ": " + Because(errno));
        // Locked before anything is in it; a window pruning the folder in
        // the moment before may have removed it: then another name.
        struct stat st {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            if (attempt < 16)
                continue;
            return Stop("cannot lock " + path);
        }
        // The file is unlinked before it is closed, so the lock is held while it is removed.
        if (const int error = WriteAll(fd, bytes); error != 0) {
            // Nothing half written is left behind.
            ::unlink(path.c_str());
            ::close(fd);
            return Stop("cannot write " + path + ": " + Because(error));
        }
        Fd = fd;
        FilePath = path;
        FileBytes = bytes.size();
        break;
    }
    SavedSheets = history.Size();
    StartSync(true);
    return std::nullopt;
}

std::optional<std::string> TRunRecorder::Save(const TSessionHistory& history)
{
    // The order of checks matters: a stopped recorder does nothing, a flush error stops it, and
    // only then are new sheets looked at.
    if (Problem)
        return std::nullopt;
    if (Sync) {
        if (const int error = Sync->Error.load(); error != 0)
            return Stop("cannot write " + FilePath + ": " + Because(error));
    }
    const std::size_t sheets = history.Size();
    if (sheets <= SavedSheets)
        return std::nullopt;
    // No file yet, either on the first save or because another window holds the continued run:
    // Create writes the whole history.
    if (Fd < 0)
        return Create(history);
    // With one new sheet, only its maker's command is written; with more, the letters past the
    // SavedSheets already in the file are taken from the last reference.
    const std::string letters = sheets - SavedSheets == 1
                                    ? std::string(1, static_cast<char>(history.LastMaker().Command))
                                    : history.Reference(sheets - 1).Commands.substr(SavedSheets);
    // The size is checked before the write, so a file that this recorder writes never grows past
    // MaxRunFileBytes.
    if (FileBytes + letters.size() > MaxRunFileBytes)
        return Stop("the run is longer than a run is saved");
    if (const int error = WriteAll(Fd, letters); error != 0)
        return Stop("cannot write " + FilePath + ": " + Because(error));
    FileBytes += letters.size();
    SavedSheets = sheets;
    if (Sync)
        Sync->Ask();
    return std::nullopt;
}
