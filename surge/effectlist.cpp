#include "effectlist.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool TEffectListReader::Feed(std::string_view bytes)
{
    constexpr char CR = 13, LF = 10, CtrlZ = 26;
    using TEnd = TEffectLineObserver::TEnd;
    for (const char c : bytes) {
        if (Ended)
            return false;
        if (AfterCR) {
            AfterCR = false;
            TellEnd(c == LF ? TEnd::CRLF : TEnd::CR);
            if (c == LF)
                continue;
        }
        switch (c) {
        case CtrlZ:
            if (InLine) {
                EndLine();
                TellEnd(TEnd::None);
            }
            Ended = true;
            return false;
        case CR:
            EndLine();
            AfterCR = true;
            break;
        case LF: // a lone LF ends a line as well: most files here are written so
            EndLine();
            TellEnd(TEnd::LF);
            break;
        default:
            InLine = true;
            if (Length >= Skipped && Length < Skipped + Kept)
                Line += c;
            ++Length;
        }
    }
    return !Ended;
}

void TEffectListReader::Finish()
{
    if (AfterCR) {
        AfterCR = false;
        TellEnd(TEffectLineObserver::TEnd::CR);
    }
    if (!Ended && InLine) {
        EndLine();
        TellEnd(TEffectLineObserver::TEnd::None);
    }
    Ended = true;
}

void TEffectListReader::EndLine()
{
    if (Observer)
        Observer->LineRead(Line, Length);
    List.push_back(std::move(Line));
    Line.clear();
    Length = 0;
    InLine = false;
}

TEffectList ParseEffectList(std::string_view bytes)
{
    TEffectList list;
    TEffectListReader reader(list);
    reader.Feed(bytes);
    reader.Finish();
    return list;
}

namespace {

// The wording for a system error number: "File not found", "Invalid
// filename", "Too many open files", "File access denied", "I/O error %d".
std::string IoErrorMessage(int errorCode)
{
    switch (errorCode) {
    case ENOENT: return "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return "Invalid filename";
    case EMFILE:
    case ENFILE: return "Too many open files";
    case EACCES:
    case EPERM: return "File access denied";
    default: return "I/O error " + std::to_string(errorCode);
    }
}

[[noreturn]] void Fail(int errorCode)
{
    throw EInOutError(errorCode, IoErrorMessage(errorCode));
}

// A missing file whose folder is missing too is an invalid name, not a
// missing file: the user mistyped the path rather than forgot the file.
[[noreturn]] void FailToOpen(const std::string& path, int errorCode)
{
    if (errorCode == ENOENT) {
        const std::size_t slash = path.find_last_of('/');
        if (slash != std::string::npos) {
            const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
            struct stat info;
            if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                errorCode = ENOTDIR;
        }
    }
    Fail(errorCode);
}

class TFile {
public:
    explicit TFile(const std::string& path)
        // Non-blocking, so that a pipe with no writer cannot hold the open.
        : Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))
    {
        if (Fd < 0)
            FailToOpen(path, errno);
        const int flags = ::fcntl(Fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(Fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    ~TFile() { ::close(Fd); }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    int Fd;
};

} // namespace

namespace {

// Opens the file (then calls `opened`) and reads it through `take`, chunk by
// chunk, until it is read or `take` says it has seen enough.  Throws
// EInOutError, worded for the user.
template <class Opened, class Take>
void ReadChunks(const std::string& path, Opened opened, Take take)
{
    TFile file(path);
    opened();
    char buffer[16384];
    std::size_t total = 0;
    for (;;) {
        const ssize_t got = ::read(file.Fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        if (got == 0)
            return;
        total += static_cast<std::size_t>(got);
        if (total > MaxEffectListBytes)
            Fail(EFBIG);
        if (!take(std::string_view(buffer, static_cast<std::size_t>(got))))
            return;
    }
}

} // namespace

void LoadSurgeList(TEffectList& list, const std::string& path)
{
    // The list is emptied once the file is open; a read error then keeps
    // the templates read before it.
    TEffectListReader reader(list);
    ReadChunks(
        path, [&] { list.clear(); }, [&](std::string_view chunk) { return reader.Feed(chunk); });
    reader.Finish();
}

void ReadEffectListFile(const std::string& path, const std::function<bool(std::string_view)>& take)
{
    ReadChunks(
        path, [] {}, take);
}
