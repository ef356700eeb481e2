// Checks an effect list for what the loader will do that its author may not
// expect: text in the five characters skipped, cut lines, empty templates,
// templates that begin with a blank, placeholders in other letter cases,
// unknown %words%, a single "&", control characters, characters that
// Windows-1252 lacks, templates too long for the window's Effect box, text
// after a Ctrl-Z, mixed line ends, no template at all.
#pragma once

#include "effectlist.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct TListFinding {
    std::size_t Line; // 1-based
    std::string Text;
    // 0 for a finding on one line.  Otherwise the same finding stands on
    // this many more lines, from Line to LastLine, past the ones reported
    // one by one.
    std::size_t More = 0;
    std::size_t LastLine = 0;
};

// Reads the list as it arrives and reports each finding as soon as its line
// is read, in line order; the same finding past the first few lines is only
// counted, and reported once at the end.  Its memory does not grow with the
// file.
class TListCheck : private TEffectLineObserver {
public:
    using TReport = std::function<void(const TListFinding&)>;

    // Findings on one line past this many are folded into one at the end.
    static constexpr std::size_t ShownAlike = 10;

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
    void Add(std::size_t line, std::string text);
    void EndOfText(std::string_view rest);

    struct TAlike {
        std::size_t Count = 0;       // lines with this finding
        std::size_t FirstFolded = 0; // line of the first one not shown
        std::size_t LastLine = 0;
        std::size_t Order = 0; // when it was first seen
    };

    TReport Report;
    TListEncoding ListEncoding;
    std::vector<char32_t> LineLacking; // of the line being read, each once, at most a few
    TEffectList Scratch;               // the reader's templates, dropped after each chunk
    TEffectListReader Reader;
    std::unordered_map<std::string, TAlike> Alike; // bounded: see Add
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
