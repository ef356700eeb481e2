#include "effectlist.h"

#include "beings.h"
#include "dice.h"
#include "words.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- Reading -------------------------------------------------------------

bool TSurgeListReader::Feed(std::string_view bytes)
{
    constexpr char CR = 13, LF = 10, CtrlZ = 26;
    for (const char c : bytes) {
        if (Ended)
            return false;
        if (AfterCR) {
            AfterCR = false;
            if (c == LF)
                continue;
        }
        switch (c) {
        case CtrlZ:
            if (InLine)
                EndLine();
            Ended = true;
            return false;
        case CR:
            EndLine();
            AfterCR = true;
            break;
        case LF: // a lone LF ends a line as well: most files here are written so
            EndLine();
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

void TSurgeListReader::Finish()
{
    if (!Ended && InLine)
        EndLine();
    Ended = true;
}

void TSurgeListReader::EndLine()
{
    List.push_back(std::move(Line));
    Line.clear();
    Length = 0;
    InLine = false;
}

TSurgeList ParseSurgeList(std::string_view bytes)
{
    TSurgeList list;
    TSurgeListReader reader(list);
    reader.Feed(bytes);
    reader.Finish();
    return list;
}

std::string IoErrorMessage(int errorCode)
{
    switch (errorCode) {
    case ENOENT:
        return "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(errorCode);
    }
}

namespace {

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

void LoadSurgeList(TSurgeList& list, const std::string& path)
{
    TFile file(path);
    list.clear();
    TSurgeListReader reader(list);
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
            break;
        total += static_cast<std::size_t>(got);
        if (total > MaxSurgeFileBytes)
            Fail(EFBIG);
        if (!reader.Feed(std::string_view(buffer, static_cast<std::size_t>(got))))
            return;
    }
    reader.Finish();
}

// ---- Expansion -----------------------------------------------------------

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool MatchesAt(std::string_view text, std::size_t at, std::string_view placeholder)
{
    if (text.size() - at < placeholder.size())
        return false;
    for (std::size_t i = 0; i < placeholder.size(); ++i)
        if (Lower(text[at + i]) != Lower(placeholder[i]))
            return false;
    return true;
}

} // namespace

void ReplaceText(std::string& text, std::string_view placeholder, std::string_view by)
{
    if (placeholder.empty())
        return;
    std::string out;
    std::size_t i = 0;
    bool replaced = false;
    while (i < text.size()) {
        if (MatchesAt(text, i, placeholder)) {
            out += by;
            i += placeholder.size();
            replaced = true;
        } else {
            out += text[i++];
        }
    }
    if (replaced)
        text = std::move(out);
}

std::string RollTemplateEffect(SurgeSheet& sheet, const TSurgeList& list)
{
    std::string t = list[Roll(static_cast<std::int32_t>(list.size()))];
    // Only the lower-case forms count for the target test.
    const bool hasTarget = t.find("%target%") != std::string::npos;
    const bool hasCaster = t.find("%caster%") != std::string::npos;
    if (!hasTarget && !hasCaster)
        sheet.Target = "See effect.";
    ReplaceText(t, "%target%", hasTarget && hasCaster ? PickBeing(false) : std::string("target"));
    ReplaceText(t, "%caster%", "target");
    ReplaceText(t, "%objects%", PickObject(true));
    return t;
}
