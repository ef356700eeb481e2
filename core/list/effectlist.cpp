#include "effectlist.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char CR = 13, LF = 10, CtrlZ = 26;

} // namespace

namespace {

bool EndsALine(char c)
{
    return static_cast<unsigned char>(c) <= 26 && (c == CR || c == LF || c == CtrlZ);
}

} // namespace

bool TEffectListReader::Feed(std::string_view bytes)
{
    const bool utf8 = Encoding == TListEncoding::Utf8;
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (Ended)
            return false;
        // The byte after a CR, with no one to tell how the line ended: an LF
        // goes with the CR, anything else begins the next line.
        if (AfterCR && !Observer && (!utf8 || Decoder.Idle())) {
            AfterCR = false;
            if (bytes[i] == LF) {
                ++i;
                continue;
            }
        }
        // Empty lines, as many as follow each other, taken at once: a list
        // of nothing else is the most templates a file can hold.  Each line
        // end is told one by one when someone listens.
        if (!Observer && !InLine && !AfterCR && (!utf8 || Decoder.Idle())) {
            std::size_t j = i;
            if (bytes[i] == LF) {
                while (j + 8 <= n && std::memcmp(bytes.data() + j, "\n\n\n\n\n\n\n\n", 8) == 0)
                    j += 8;
                while (j < n && bytes[j] == LF)
                    ++j;
                List.push_back_empty(j - i);
            } else if (bytes[i] == CR) {
                // A CR ends its line once the byte after it is known: CR LF,
                // or a lone CR that another CR follows.  The last CR of the
                // run is left to the byte by byte reading.
                std::size_t lines = 0;
                for (;;) {
                    if (j + 8 <= n && std::memcmp(bytes.data() + j, "\r\n\r\n\r\n\r\n", 8) == 0) {
                        j += 8, lines += 4;
                    } else if (j + 9 <= n && std::memcmp(bytes.data() + j, "\r\r\r\r\r\r\r\r\r", 9) == 0) {
                        j += 8, lines += 8;
                    } else if (j + 1 < n && bytes[j] == CR && (bytes[j + 1] == LF || bytes[j + 1] == CR)) {
                        j += bytes[j + 1] == LF ? 2 : 1, ++lines;
                    } else {
                        break;
                    }
                }
                List.push_back_empty(lines);
            }
            if (j > i) {
                AtStart = false;
                i = j;
                continue;
            }
        }
        // A run of characters that end no line, taken whole: what takes the
        // time in a long list.  In UTF-8 it is a run of ASCII, between
        // sequences.
        if (!AfterCR && (!utf8 || Decoder.Idle())) {
            std::size_t j = i;
            while (j + 8 <= n && PlainEight(bytes.data() + j, utf8))
                j += 8;
            if (utf8)
                while (j < n && static_cast<unsigned char>(bytes[j]) < 0x80 && !EndsALine(bytes[j]))
                    ++j;
            else
                while (j < n && !EndsALine(bytes[j]))
                    ++j;
            if (j > i) {
                TakeRun(bytes.substr(i, j - i));
                i = j;
                continue;
            }
        }
        if (utf8)
            Decoder.Feed(static_cast<unsigned char>(bytes[i]), [this](char32_t u) { TakeCharacter(u); });
        else
            Take(bytes[i]);
        ++i;
    }
    return !Ended;
}

void TEffectListReader::TakeRun(std::string_view run)
{
    AtStart = false;
    InLine = true;
    const std::size_t from = Length, to = Length + run.size();
    if (from < Skipped && Observer)
        Head.append(run.substr(0, std::min(to, Skipped) - from));
    const std::size_t keepFrom = std::max(from, Skipped), keepTo = std::min(to, Skipped + Kept);
    if (keepFrom < keepTo)
        Line.append(run.substr(keepFrom - from, keepTo - keepFrom));
    Length = to;
}

void TEffectListReader::TakeCharacter(char32_t c)
{
    if (Ended)
        return;
    if (AtStart) {
        AtStart = false;
        if (c == 0xFEFF) // the byte order mark is no character of line 1
            return;
    }
    if (const auto b = ToWindows1252(c)) {
        Take(*b);
        return;
    }
    if (Observer && Length >= Skipped && Length < Skipped + Kept)
        Observer->Lacking(c);
    Take('?');
}

bool TEffectListReader::Take(char c)
{
    using TEnd = TEffectLineObserver::TEnd;
    if (Ended)
        return false;
    if (AfterCR) {
        AfterCR = false;
        TellEnd(c == LF ? TEnd::CRLF : TEnd::CR);
        if (c == LF)
            return true;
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
        if (Length >= Skipped) {
            if (Length < Skipped + Kept)
                Line += c;
        } else if (Observer) {
            Head += c;
        }
        ++Length;
    }
    return true;
}

void TEffectListReader::Finish()
{
    if (Encoding == TListEncoding::Utf8)
        Decoder.Finish([this](char32_t u) { TakeCharacter(u); });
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
        Observer->LineRead(Line, Head, Length);
    List.push_back(Line);
    Line.clear();
    Head.clear();
    Length = 0;
    InLine = false;
}

TEffectList ParseEffectList(std::string_view bytes)
{
    TEffectList list;
    TEffectListReader reader(list, nullptr, ListEncodingOf(bytes));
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
    throw EInOutError(errorCode);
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
    // Non-blocking unless told to wait, so that a pipe with no writer cannot
    // hold the open.
    explicit TFile(const std::string& path, TFifoWait wait = TFifoWait::Never)
        : Fd(Open(path, wait == TFifoWait::Never ? O_NONBLOCK : 0))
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

private:
    static int Open(const std::string& path, int nonBlocking)
    {
        for (;;) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | nonBlocking);
            if (fd >= 0 || errno != EINTR)
                return fd;
        }
    }
};

} // namespace

EInOutError::EInOutError(int errorCode) : EInOutError(errorCode, IoErrorMessage(errorCode)) {}

namespace {

// Reads the open file from where it stands, chunk by chunk, until it ends or
// `take` says it has seen enough.  Throws EInOutError, worded for the user.
// A file larger than the limit is refused wherever a Ctrl-Z ends its list:
// a file by its size, before anything is read; a pipe or a device by what
// it holds, so it is read on to its end (or the limit) without being taken.
template <class Take>
void ReadOn(int fd, Take take)
{
    struct stat info;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (info.st_size - std::max<off_t>(at, 0) > static_cast<off_t>(MaxEffectListBytes))
            Fail(EFBIG);
    }
    char buffer[65536];
    std::size_t total = 0;
    bool taking = true;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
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
        if (taking && !take(std::string_view(buffer, static_cast<std::size_t>(got)))) {
            if (regular)
                return;
            taking = false;
        }
    }
}

// The size of a file that can be read again from its start; none for a
// pipe or a device.
std::optional<std::size_t> SeekableSize(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::lseek(fd, 0, SEEK_CUR) != 0)
        return std::nullopt;
    return static_cast<std::size_t>(info.st_size);
}

void Rewind(int fd)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        Fail(errno);
}

// Reads the list from the open file.  The first pass reads it as UTF-8,
// which reads plain ASCII as Windows-1252 would; once the bytes show that
// the list is Windows-1252, the file is read again from its start.  The
// pass that loads the list also takes its fingerprint, so that the two name
// the same bytes.  A pipe cannot be read again: it is read whole first.
void LoadOpenList(int fd, TEffectList& list, TFingerprint* fingerprint)
{
    const std::optional<std::size_t> size = SeekableSize(fd);
    if (!size) {
        std::string bytes;
        ReadOn(fd, [&](std::string_view chunk) {
            bytes += chunk;
            return chunk.find(CtrlZ) == std::string_view::npos;
        });
        TEffectListReader reader(list, nullptr, ListEncodingOf(bytes));
        reader.Feed(bytes);
        reader.Finish();
        if (fingerprint)
            *fingerprint = ListFingerprint(bytes);
        return;
    }
    TListEncoding encoding = TListEncoding::Utf8;
    // A file rewritten while it is read may ask for another pass each time;
    // the third pass stands whatever it finds.
    for (int pass = 1;; ++pass) {
        // The templates take no more than the file: their text is reserved
        // once, so that it never stands twice in memory while it grows.
        list.reserve_text(std::min(*size, MaxEffectListBytes));
        TEffectListReader reader(list, nullptr, encoding);
        TListFingerprint print;
        TListEncodingSniffer sniffer;
        bool again = false;
        const auto wrong = [&] { return pass < 3 && !sniffer.Ascii() && sniffer.Encoding() != encoding; };
        ReadOn(fd, [&](std::string_view chunk) {
            if (fingerprint) {
                print.Add(chunk);
                *fingerprint = print.Value();
            }
            if (!sniffer.Feed(chunk) && wrong())
                return !(again = true);
            return reader.Feed(chunk);
        });
        if (!again) {
            reader.Finish();
            again = wrong();
        }
        if (!again)
            return;
        encoding = sniffer.Encoding();
        Rewind(fd);
        list.clear();
        if (fingerprint)
            *fingerprint = TListFingerprint().Value();
    }
}

} // namespace

void LoadSurgeList(TEffectList& list, const std::string& path)
{
    // The list is emptied once the file is open; a read error then keeps
    // the templates read before it.
    TFile file(path);
    list.clear();
    LoadOpenList(file.Fd, list, nullptr);
}

void LoadSurgeList(TEffectList& list, const std::string& path, TFingerprint& fingerprint)
{
    TFile file(path);
    list.clear();
    fingerprint = TListFingerprint().Value();
    LoadOpenList(file.Fd, list, &fingerprint);
}

void ReadEffectListFile(const std::string& path, const std::function<bool(std::string_view)>& take, TFifoWait wait)
{
    TFile file(path, wait);
    ReadOn(file.Fd, take);
}

void ReadEffectListStream(int fd, const std::function<bool(std::string_view)>& take)
{
    ReadOn(fd, take);
}
