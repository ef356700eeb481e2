// Checks an effect list for what the loader will do that its author may not
// expect: text in the five characters skipped, cut lines, empty templates,
// templates that begin with a blank, placeholders in other letter cases,
// unknown %words%, a single "&", control characters, characters that
// Windows-1252 lacks, a line saved as UTF-8 in a list read as Windows-1252,
// templates too long for the window's Effect box, text
// after a Ctrl-Z, mixed line ends, no template at all.
#pragma once

#include "effectlist.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What a finding is about.  The texts of one kind differ from line to line
// (the word, the length, the characters) or stand the same on every line.
enum class TFindingKind : unsigned char {
    Skipped,    // text in the five characters skipped
    Cut,        // a line longer than the loader keeps
    Empty,      // a line that gives an empty template
    Blank,      // a template that begins with a blank
    Ampersand,  // a single "&"
    Unknown,    // a %word% that is no placeholder
    Case,       // a placeholder in another letter case
    Control,    // control characters
    Lacking,    // characters that Windows-1252 lacks
    Broken,     // bytes that are no UTF-8
    Utf8Line,   // a line saved as UTF-8 in a list read as Windows-1252
    TooLong,    // more lines than the Effect box shows
    WideWord,   // a word wider than the Effect box
    LineEnds,   // line ends of another kind than the first
    CtrlZ,      // text after a Ctrl-Z
    NoTemplate, // a list without a template
};
constexpr std::size_t FindingKinds = static_cast<std::size_t>(TFindingKind::NoTemplate) + 1;

struct TListFinding {
    std::size_t Line; // 1-based
    std::string Text;
    // 0 for a finding on one line.  Otherwise the same finding stands on
    // this many more lines, from Line to LastLine, past the ones reported
    // one by one.
    std::size_t More = 0;
    std::size_t LastLine = 0;
    TFindingKind Kind = TFindingKind::Skipped;
    // Not a finding but the count of the lines, More of them from Line to
    // LastLine, whose findings of Kind were not reported one by one; no
    // Text.
    bool Unlisted = false;
};

// Reads the list as it arrives and reports each finding as soon as its line
// is read, in line order; the same finding past the first few lines is only
// counted, and so are the findings of one kind past the first hundred: each
// such count is reported once at the end.  Its memory does not grow with
// the file, nor does the report: at most MostReported findings and counts,
// each with a text of at most MostTextBytes (before which FindingLine puts
// the list's name and at most 60 bytes more).
class TListCheck : private TEffectLineObserver {
public:
    using TReport = std::function<void(const TListFinding&)>;

    // Findings on one line past this many are folded into one at the end.
    static constexpr std::size_t ShownAlike = 10;
    // Findings of one kind past this many are not reported one by one; the
    // lines that hold them are counted, and the count reported at the end.
    static constexpr std::size_t ShownOfKind = 100;
    // Each kind gives at most ShownOfKind findings, a fold for each finding
    // shown ShownAlike times, and one count.
    static constexpr std::size_t MostReported = FindingKinds * (ShownOfKind + ShownOfKind / ShownAlike + 1);
    static constexpr std::size_t MostTextBytes = 300;

    // `encoding`: how the loader reads this list (TListEncodingSniffer).
    explicit TListCheck(TReport report, TListEncoding encoding = TListEncoding::Windows1252);

    // Takes the next bytes of the file; false once nothing after them can
    // change the report.
    bool Feed(std::string_view bytes);
    // The end of the file: reports the folded findings.
    void Finish();

    // Whether a Ctrl-Z has been read: the loader reads nothing after it.
    bool SawCtrlZ() const { return ReaderDone; }
    std::size_t Templates() const { return TemplateCount; }
    std::size_t SeeEffect() const { return SeeEffectCount; } // templates that set the Target line to "See effect."
    TListEncoding Encoding() const { return ListEncoding; }

private:
    void LineRead(const std::string& templ, std::string_view skipped, std::size_t length) override;
    void Lacking(char32_t c) override;
    void LineEnded(TEnd end) override;
    void Add(TFindingKind kind, std::size_t line, std::string_view text);
    // The parts (texts and numbers) put together in Said.
    template <class... TParts>
    std::string_view Say(const TParts&... parts);
    void EndOfText(std::string_view rest);

    struct TAlike {
        std::size_t Count = 0;       // lines with this finding
        std::size_t FirstFolded = 0; // line of the first one not shown
        std::size_t LastLine = 0;
        std::size_t Order = 0; // when it was first seen
        TFindingKind Kind{};
    };
    struct TTextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using TAlikeMap = std::unordered_map<std::string, TAlike, TTextHash, std::equal_to<>>;
    // The lines whose findings of one kind went unreported.
    struct TUnlisted {
        std::size_t Reported = 0; // findings of the kind reported one by one
        std::size_t Lines = 0, FirstLine = 0, LastLine = 0;
    };

    TReport Report;
    TListEncoding ListEncoding;
    std::vector<char32_t> LineLacking; // of the line being read, each once, at most a few
    TEffectList Scratch;               // the reader's templates, dropped after each chunk
    TEffectListReader Reader;
    TAlikeMap Alike;                                           // bounded: see Add
    std::array<TAlikeMap::value_type*, FindingKinds> Recent{}; // of each kind, the one last met
    std::array<TUnlisted, FindingKinds> Unlisted{};
    std::string Said; // the text of the finding being made, kept from line to line
    std::size_t TemplateCount = 0, SeeEffectCount = 0;
    std::size_t Lines = 0; // lines read so far
    TEnd FirstEnd = TEnd::None;
    std::size_t NoneEndLine = 0; // the last line that no line end ended
    bool MixedReported = false;
    bool ReaderDone = false;   // the reader saw the Ctrl-Z
    bool TextAfterEnd = false; // something other than line ends follows it
    std::size_t CtrlZLine = 0;
    bool Finished = false;
};

// All findings of a whole file image, with the counts (for tests and tools).
struct TListReport {
    std::vector<TListFinding> Findings;
    std::size_t Templates = 0;
    std::size_t SeeEffect = 0;
    TListEncoding Encoding = TListEncoding::Windows1252;
};

// Read as the loader reads the bytes.
TListReport CheckEffectList(std::string_view bytes);
