#include "listcheck.h"

#include "effectbox.h"
#include "effectlist.h"
#include "hex.h"
#include "placeholders.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace {

// How many different findings are folded at most; past them a finding
// counts only towards its kind's, so that the memory stays bounded.
constexpr std::size_t MaxAlike = 1000;
// The reader's templates are dropped after this many bytes.
constexpr std::size_t Slice = 16384;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The finding of a line that gives an empty template, by its length: the
// same on every line of a file of empty lines, so made only once.
constexpr std::array<std::string_view, TEffectListReader::Skipped + 1> EmptyLine = {
    "line of 0 characters gives an empty template", "line of 1 characters gives an empty template",
    "line of 2 characters gives an empty template", "line of 3 characters gives an empty template",
    "line of 4 characters gives an empty template", "line of 5 characters gives an empty template",
};

// Whether the skipped characters hold nothing but a number and blanks, so
// that no text is lost with them.
bool OnlyNumbered(std::string_view skipped)
{
    std::size_t i = 0;
    while (i < skipped.size() && IsBlank(skipped[i]))
        ++i;
    while (i < skipped.size() && skipped[i] >= '0' && skipped[i] <= '9')
        ++i;
    while (i < skipped.size() && IsBlank(skipped[i]))
        ++i;
    return i == skipped.size();
}

// Whether the template holds an "&" that is not one of a pair "&&": the
// window hides it and underlines the character after it.
bool HasSingleAmpersand(std::string_view t)
{
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == '&') {
            if (i + 1 == t.size() || t[i + 1] != '&')
                return true;
            ++i;
        }
    return false;
}

// The bytes that a terminal or the window takes as controls: C0 but tab,
// DEL, and the bytes that Windows-1252 leaves undefined, which decode to C1.
constexpr std::array<bool, 256> Controls = [] {
    std::array<bool, 256> controls{};
    for (int c = 0; c < 0x20; ++c)
        controls[c] = c != '\t';
    for (const int c : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D})
        controls[c] = true;
    return controls;
}();

bool IsControl(unsigned char c)
{
    return Controls[c];
}

// Whether the template holds a byte that IsControl takes.
bool HasControl(std::string_view t)
{
    return std::any_of(t.begin(), t.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); });
}

const char* EndName(TEffectLineObserver::TEnd end)
{
    switch (end) {
    case TEffectLineObserver::TEnd::CRLF: return "CR LF";
    case TEffectLineObserver::TEnd::LF: return "LF";
    case TEffectLineObserver::TEnd::CR: return "CR";
    default: return "none";
    }
}

} // namespace

TListCheck::TListCheck(TReport report, TListEncoding encoding)
    : Report(std::move(report)), ListEncoding(encoding), Reader(Scratch, this, encoding)
{
}

bool TListCheck::Feed(std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (ReaderDone) {
            EndOfText(bytes.substr(done));
            break;
        }
        const std::string_view slice = bytes.substr(done, Slice);
        if (Reader.Feed(slice)) {
            done += slice.size();
        } else {
            // The reader stops at the first Ctrl-Z: on the line it ends, or
            // on the next one if it begins a line.
            ReaderDone = true;
            CtrlZLine = Lines > 0 && NoneEndLine == Lines ? Lines : Lines + 1;
            done += slice.find('\x1a') + 1;
        }
        Scratch.clear();
    }
    return !TextAfterEnd;
}

void TListCheck::EndOfText(std::string_view rest)
{
    if (TextAfterEnd || rest.find_first_not_of(std::string_view("\x1a\r\n", 3)) == std::string_view::npos)
        return;
    TextAfterEnd = true;
    Add(TFindingKind::CtrlZ, CtrlZLine, "Ctrl-Z ends the file here; the lines after it are not loaded");
}

void TListCheck::Finish()
{
    if (Finished)
        return;
    Finished = true;
    if (!ReaderDone)
        Reader.Finish();
    Scratch.clear();
    if (TemplateCount == 0)
        Add(TFindingKind::NoTemplate, 1, "the list holds no template: every effect will be a built-in one");

    std::vector<std::pair<const std::string*, const TAlike*>> folded;
    for (const auto& [text, alike] : Alike)
        if (alike.Count > ShownAlike)
            folded.emplace_back(&text, &alike);
    std::sort(folded.begin(), folded.end(),
              [](const auto& a, const auto& b) { return a.second->Order < b.second->Order; });
    for (const auto& [text, alike] : folded)
        Report({alike->FirstFolded, *text, alike->Count - ShownAlike, alike->LastLine, alike->Kind});
    for (std::size_t kind = 0; kind < FindingKinds; ++kind)
        if (const TUnlisted& unlisted = Unlisted[kind]; unlisted.Lines > 0)
            Report({unlisted.FirstLine, "", unlisted.Lines, unlisted.LastLine, static_cast<TFindingKind>(kind), true});
}

// A finding seen ShownAlike times is folded; past ShownOfKind findings of
// its kind, a new one is only counted with its line.  Only the findings
// reported one by one are kept to be folded: at most ShownOfKind a kind.
void TListCheck::Add(TFindingKind kind, std::size_t line, std::string_view text)
{
    const auto k = static_cast<std::size_t>(kind);
    // The same finding as the last of its kind, most often, is found
    // without a look-up.
    TAlikeMap::value_type* alike = Recent[k];
    if (!alike || alike->first != text) {
        const auto found = Alike.find(text);
        alike = found == Alike.end() ? nullptr : &*found;
    }
    if (alike) {
        Recent[k] = alike;
        TAlike& seen = alike->second;
        if (seen.Count >= ShownAlike) {
            if (++seen.Count == ShownAlike + 1)
                seen.FirstFolded = line;
            seen.LastLine = line;
            return;
        }
    }
    TUnlisted& unlisted = Unlisted[k];
    if (unlisted.Reported >= ShownOfKind) {
        if (unlisted.Lines == 0 || unlisted.LastLine != line) {
            if (unlisted.Lines++ == 0)
                unlisted.FirstLine = line;
            unlisted.LastLine = line;
        }
        return;
    }
    ++unlisted.Reported;
    if (!alike && Alike.size() < MaxAlike) {
        alike = &*Alike.emplace(std::string(text), TAlike{0, 0, 0, Alike.size(), kind}).first;
        Recent[k] = alike;
    }
    if (alike)
        ++alike->second.Count;
    Report({line, std::string(text), 0, 0, kind});
}

template <class... TParts>
std::string_view TListCheck::Say(const TParts&... parts)
{
    Said.clear();
    const auto put = [this](const auto& part) {
        if constexpr (std::is_integral_v<std::decay_t<decltype(part)>>)
            Said += std::to_string(part);
        else
            Said += part;
    };
    (put(parts), ...);
    return Said;
}

void TListCheck::Lacking(char32_t c)
{
    constexpr std::size_t Named = 8; // the characters a finding names at most
    if (LineLacking.size() < Named && std::find(LineLacking.begin(), LineLacking.end(), c) == LineLacking.end())
        LineLacking.push_back(c);
}

void TListCheck::LineRead(const std::string& t, std::string_view skipped, std::size_t length)
{
    const std::size_t lineNo = ++Lines;
    ++TemplateCount;
    if (!OnlyNumbered(skipped))
        Add(TFindingKind::Skipped, lineNo,
            "text in characters 1 to 5, which are skipped: begin each line with its number and blanks, "
            "5 characters in all, as \"0001 \"");
    if (length > TEffectListReader::Skipped + TEffectListReader::Kept)
        Add(TFindingKind::Cut, lineNo, Say("line of ", length, " characters is cut at 260"));
    else if (length <= TEffectListReader::Skipped)
        Add(TFindingKind::Empty, lineNo, EmptyLine[length]);
    if (t.empty()) { // nothing more to find
        LineLacking.clear();
        if (SetsSeeEffect(TPlaceholders{}))
            ++SeeEffectCount;
        return;
    }
    if (IsBlank(t.front()))
        Add(TFindingKind::Blank, lineNo,
            "the template begins with a blank: its number and blanks take more than 5 characters");
    if (HasSingleAmpersand(t))
        Add(TFindingKind::Ampersand, lineNo,
            "a single & is hidden in the window and underlines the character after it; && shows one &");

    const TPlaceholders found = ScanPlaceholders(t);
    if (t.find('%') != std::string::npos) {
        std::vector<std::string_view> seen;
        for (std::string_view word : PercentWords(t)) {
            if (std::find(seen.begin(), seen.end(), word) != seen.end())
                continue;
            seen.push_back(word);
            const std::optional<std::string_view> known = PlaceholderOf(word);
            if (!known)
                Add(TFindingKind::Unknown, lineNo, Say(word, " is no placeholder and stays as written"));
            else if (word != *known)
                Add(TFindingKind::Case, lineNo,
                    Say(word, " is replaced like ", *known,
                        *known == ObjectsPlaceholder ? ""
                                                     : ", but only the lower-case form counts for the Target line"));
        }
    }

    if (HasControl(t)) {
        std::string controls;
        std::array<bool, 256> listed{};
        std::size_t kinds = 0;
        for (const char c : t) {
            const auto u = static_cast<unsigned char>(c);
            if (IsControl(u) && !listed[u]) {
                listed[u] = true;
                controls += (kinds++ ? ", 0x" : "0x") + HexByte(u);
            }
        }
        Add(TFindingKind::Control, lineNo,
            Say(kinds == 1 ? "control character " : "control characters ", controls,
                " in the template, kept as they are"));
    }

    if (!LineLacking.empty()) {
        std::string names;
        std::size_t named = 0;
        bool broken = false;
        for (const char32_t c : LineLacking) {
            if (c == TUtf8Decoder::Replacement) {
                broken = true;
                continue;
            }
            names += (named++ ? ", " : "") + CodePointName(c);
        }
        LineLacking.clear();
        if (named > 0)
            Add(TFindingKind::Lacking, lineNo,
                Say(names, named == 1 ? " is not in Windows-1252 and shows" : " are not in Windows-1252 and show",
                    " as \"?\""));
        if (broken)
            Add(TFindingKind::Broken, lineNo, "bytes that are no UTF-8 show as \"?\"");
    }

    if (ListEncoding == TListEncoding::Windows1252)
        if (const std::optional<TUtf8Sequence> sequence = FindUtf8Sequence(t)) {
            // The character as its Windows-1252 byte, or by its number.
            const std::string_view bytes = std::string_view(t).substr(sequence->At, sequence->Length);
            std::size_t i = 0;
            const char32_t c = TUtf8Decoder::Next(bytes, i);
            const std::optional<char> byte = ToWindows1252(c);
            Add(TFindingKind::Utf8Line, lineNo,
                Say("the line is saved as UTF-8 in a list read as Windows-1252: it will show ",
                    byte ? std::string(1, *byte) : CodePointName(c), " as ", bytes, "; save the list in one encoding"));
        }

    // Measured with the widest words the placeholders can bring.
    const TEffectBoxLayout box = LayOutEffect(WidestExpansion(t, found));
    if (box.Lines > EffectBoxWholeLines)
        Add(TFindingKind::TooLong, lineNo,
            Say("the template needs about ", box.Lines, " lines in the window's Effect box, which shows ",
                EffectBoxWholeLines, " whole lines; shorten it"));
    if (box.WideWord > 0)
        Add(TFindingKind::WideWord, lineNo,
            Say("a word of ", box.WideWord,
                " characters is wider than the window's Effect box, which cuts it at its right edge; "
                "break it with a blank"));

    if (SetsSeeEffect(found))
        ++SeeEffectCount;
}

void TListCheck::LineEnded(TEnd end)
{
    if (end == TEnd::None) {
        NoneEndLine = Lines;
        return;
    }
    if (FirstEnd == TEnd::None)
        FirstEnd = end;
    else if (end != FirstEnd && !MixedReported) {
        Add(TFindingKind::LineEnds, Lines,
            Say("line ends in ", EndName(end), " where the lines before end in ", EndName(FirstEnd)));
        MixedReported = true;
    }
}

TListReport CheckEffectList(std::string_view bytes)
{
    TListReport report;
    report.Encoding = ListEncodingOf(bytes);
    TListCheck check([&](const TListFinding& finding) { report.Findings.push_back(finding); }, report.Encoding);
    check.Feed(bytes);
    check.Finish();
    report.Templates = check.Templates();
    report.SeeEffect = check.SeeEffect();
    return report;
}
