/*
 * Turns a list check's findings and totals into report lines. FindingLine gives one of three
 * forms, chosen by the finding's fields: a count of unlisted lines of one kind, which KindLines
 * words, a folded run of equal findings, or a single finding. CheckSummaryLine words the closing
 * count. Each call returns one line and keeps no state.
 */
#include "checkreport.h"

namespace {

// What the lines of a count hold, after "N more lines ".
const char* KindLines(TFindingKind kind)
{
    // Each phrase follows "N more line(s) " in an unlisted count, so it must read on from there as
    // a plural clause.
    switch (kind) {
    case TFindingKind::Skipped: return "with text in characters 1 to 5";
    case TFindingKind::Cut: return "cut at 260 characters";
    case TFindingKind::Empty: return "giving an empty template";
    case TFindingKind::Blank: return "whose template begins with a blank";
    case TFindingKind::Ampersand: return "with a single &";
    case TFindingKind::Unknown: return "with unknown placeholders";
    case TFindingKind::Case: return "with placeholders in another letter case";
    case TFindingKind::Control: return "with control characters";
    case TFindingKind::Lacking: return "with characters that Windows-1252 lacks";
    case TFindingKind::Broken: return "with bytes that are no UTF-8";
    case TFindingKind::Utf8Line: return "saved as UTF-8";
    case TFindingKind::TooLong: return "too long for the window's Effect box";
    case TFindingKind::WideWord: return "with a word wider than the window's Effect box";
    case TFindingKind::LineEnds: return "with other line ends";
    case TFindingKind::CtrlZ: return "after a Ctrl-Z";
    case TFindingKind::NoTemplate: return "without a template";
    }
    // Reached only by a kind value outside the listed cases, and keeps the count line a sentence.
    return "with findings";
}

} // namespace

std::string FindingLine(std::string_view name, const TListFinding& finding)
{
    std::string line = std::string(name) + ":" + std::to_string(finding.Line);
    if (finding.Unlisted)
        return line + (finding.LastLine != finding.Line ? "-" + std::to_string(finding.LastLine) : "") + ": " +
               std::to_string(finding.More) + (finding.More == 1 ? " more line " : " more lines ") +
               KindLines(finding.Kind) + ", not listed one by one";
    if (finding.More > 0)
        line +=
            "-" + std::to_string(finding.LastLine) + ": the same on " + std::to_string(finding.More) + " more lines: ";
    else
        line += ": ";
    return line + finding.Text;
}

// Only the template count takes a singular: 1 and 0 give "1 template, 0 of them set the Target
// line…", followed by the encoding's name.
std::string CheckSummaryLine(std::size_t templates, std::size_t seeEffect, TListEncoding encoding)
{
    return std::to_string(templates) + (templates == 1 ? " template, " : " templates, ") + std::to_string(seeEffect) +
           " of them set the Target line to \"See effect.\"; read as " + ListEncodingName(encoding);
}
