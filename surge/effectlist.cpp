#include "effectlist.h"

#include "letters.h"
#include "picks.h"
#include "rollcontext.h"
#include "words.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- Reading -------------------------------------------------------------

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

void LoadSurgeList(TEffectList& list, const std::string& path, TFingerprint& fingerprint)
{
    TEffectListReader reader(list);
    TListFingerprint print;
    ReadChunks(
        path,
        [&] {
            list.clear();
            fingerprint = print.Value();
        },
        [&](std::string_view chunk) {
            print.Add(chunk);
            fingerprint = print.Value();
            return reader.Feed(chunk);
        });
    reader.Finish();
}

void ReadEffectListFile(const std::string& path, const std::function<bool(std::string_view)>& take)
{
    ReadChunks(
        path, [] {}, take);
}

// ---- Expansion -----------------------------------------------------------

namespace {

bool MatchesAt(std::string_view text, std::size_t at, std::string_view placeholder)
{
    if (text.size() - at < placeholder.size() || Lower(text[at + placeholder.size() - 1]) != Lower(placeholder.back()))
        return false;
    for (std::size_t i = 0; i < placeholder.size(); ++i)
        if (Lower(text[at + i]) != Lower(placeholder[i]))
            return false;
    return true;
}

// Where the next match starts, from `from` on; npos when there is none.
std::size_t NextMatch(std::string_view text, std::size_t from, std::string_view placeholder)
{
    const char first = placeholder.front();
    if (Lower(first) == first && !(first >= 'a' && first <= 'z')) {
        // No letter to fold (a placeholder starts with '%'): find jumps to
        // the candidates.
        for (std::size_t i = text.find(first, from); i != std::string_view::npos; i = text.find(first, i + 1))
            if (MatchesAt(text, i, placeholder))
                return i;
        return std::string_view::npos;
    }
    for (std::size_t i = from; i < text.size(); ++i)
        if (Lower(text[i]) == Lower(first) && MatchesAt(text, i, placeholder))
            return i;
    return std::string_view::npos;
}

} // namespace

void ReplaceText(std::string& text, std::string_view placeholder, std::string_view by, std::string& scratch)
{
    if (placeholder.empty())
        return;
    std::size_t match = NextMatch(text, 0, placeholder);
    if (match == std::string_view::npos)
        return;
    std::string& out = scratch;
    out.clear();
    std::size_t done = 0;
    while (match != std::string_view::npos) {
        out.append(text, done, match - done);
        out += by;
        done = match + placeholder.size();
        match = NextMatch(text, done, placeholder);
    }
    out.append(text, done, std::string::npos);
    text.swap(out);
}

namespace {

constexpr std::string_view Target = "%target%", Caster = "%caster%", Objects = "%objects%";

// Which placeholders a template holds, found in one pass over its '%'s.
struct TPlaceholders {
    bool LowerTarget = false, LowerCaster = false; // the forms the target test counts
    bool AnyTarget = false, AnyCaster = false, AnyObjects = false;
};

TPlaceholders Scan(std::string_view t)
{
    TPlaceholders found;
    for (std::size_t i = t.find('%'); i != std::string_view::npos; i = t.find('%', i + 1)) {
        const std::string_view rest = t.substr(i);
        if (MatchesAt(t, i, Target)) {
            found.AnyTarget = true;
            found.LowerTarget |= rest.starts_with(Target);
        } else if (MatchesAt(t, i, Caster)) {
            found.AnyCaster = true;
            found.LowerCaster |= rest.starts_with(Caster);
        } else if (MatchesAt(t, i, Objects)) {
            found.AnyObjects = true;
        }
    }
    return found;
}

} // namespace

void RollTemplateEffect(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list, std::string& effect)
{
    effect.assign(list[dice.Roll(static_cast<std::int32_t>(list.size()))]);
    const TPlaceholders found = Scan(effect);
    if (!found.LowerTarget && !found.LowerCaster)
        sheet.Target = "See effect.";
    // The words are drawn whether or not they are used: a being only when both
    // lower-case forms are there, objects every time.
    const std::string_view target = found.LowerTarget && found.LowerCaster ? PickBeing(dice, false) : "target";
    std::string& scratch = dice.Scratch.Replaced;
    if (found.AnyTarget)
        ReplaceText(effect, Target, target, scratch);
    if (found.AnyCaster)
        ReplaceText(effect, Caster, "target", scratch);
    const std::string_view objects = PickObject(dice, true);
    if (found.AnyObjects)
        ReplaceText(effect, Objects, objects, scratch);
}
