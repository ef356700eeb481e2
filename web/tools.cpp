// The page's check and import of a picked file, a module of their own
// (quillovar-tools) that the page loads only when a file is picked, so that
// the first visit carries only what rolling needs.  Texts go in and out as
// raw bytes, as in api.cpp.
#include "buffers.h"
#include "effectlist.h"
#include "listcheck.h"
#include "tableimport.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>

namespace {

using web::Input;
using web::Output;

TListReport Report; // of the last list checked
// The check under way, and how far into the input it has read.
std::optional<TListCheck> Checking;
std::size_t CheckedBytes = 0;
std::size_t FindingsSeen = 0;
// The findings a report keeps; `quillovar check` lists every one.
constexpr std::size_t ReportedFindings = 1000;

// Finding i of the report, or an empty one past its end.
const TListFinding& Finding(int i)
{
    static const TListFinding None{0, {}};
    return i >= 0 && static_cast<std::size_t>(i) < Report.Findings.size() ? Report.Findings[i] : None;
}

} // namespace

extern "C" {

// Checks the input bytes as `quillovar check` does, a piece at a time, so
// that the page stays live on a long list: qv_check_begin, then
// qv_check_step until it returns 0.  The report keeps the first
// ReportedFindings findings, folds included, and counts the rest.
EMSCRIPTEN_KEEPALIVE int qv_check_begin()
{
    try {
        Report = {};
        FindingsSeen = 0;
        CheckedBytes = 0;
        // The loader decides how the list is read from the whole input.
        Report.Encoding = ListEncodingOf(Input);
        Checking.emplace(
            [](const TListFinding& finding) {
                ++FindingsSeen;
                if (Report.Findings.size() < ReportedFindings)
                    Report.Findings.push_back(finding);
            },
            Report.Encoding);
        return 0;
    } catch (const std::exception&) {
        Checking.reset();
        return -1;
    }
}

// Feeds the next `length` bytes of the input at most: 1 while more is to
// come, 0 once the report is whole, -1 when memory ran out (no report).
EMSCRIPTEN_KEEPALIVE int qv_check_step(std::size_t length)
{
    if (!Checking)
        return -1;
    try {
        const std::size_t piece = std::min(length, Input.size() - CheckedBytes);
        const bool more = Checking->Feed(std::string_view(Input).substr(CheckedBytes, piece));
        CheckedBytes += piece;
        if (more && CheckedBytes < Input.size())
            return 1;
        Checking->Finish();
        Report.Templates = Checking->Templates();
        Report.SeeEffect = Checking->SeeEffect();
        Checking.reset();
        return 0;
    } catch (const std::exception&) {
        Checking.reset();
        Report = {};
        return -1;
    }
}

// The findings kept in the report, and all of them, kept or not.
EMSCRIPTEN_KEEPALIVE int qv_report_findings()
{
    return static_cast<int>(Report.Findings.size());
}
EMSCRIPTEN_KEEPALIVE double qv_report_findings_seen()
{
    return static_cast<double>(FindingsSeen);
}

EMSCRIPTEN_KEEPALIVE int qv_report_templates()
{
    return static_cast<int>(Report.Templates);
}
EMSCRIPTEN_KEEPALIVE int qv_report_see_effect()
{
    return static_cast<int>(Report.SeeEffect);
}
// How the list was read: 1 as UTF-8, 0 as Windows-1252.
EMSCRIPTEN_KEEPALIVE int qv_report_utf8()
{
    return Report.Encoding == TListEncoding::Utf8 ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int qv_finding_line(int i)
{
    return static_cast<int>(Finding(i).Line);
}
// A folded finding: how many more lines hold it, up to which line; 0 for a
// finding of one line.
EMSCRIPTEN_KEEPALIVE double qv_finding_more(int i)
{
    return static_cast<double>(Finding(i).More);
}
EMSCRIPTEN_KEEPALIVE double qv_finding_last_line(int i)
{
    return static_cast<double>(Finding(i).LastLine);
}
EMSCRIPTEN_KEEPALIVE const char* qv_finding_text(int i)
{
    return Finding(i).Text.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t qv_finding_length(int i)
{
    return Finding(i).Text.size();
}

// ---- Published tables --------------------------------------------------------

// Whether the input reads better as a published table than as an effect
// list: 1 or 0.
EMSCRIPTEN_KEEPALIVE int qv_input_is_table()
{
    return LooksLikeTable(Input) ? 1 : 0;
}

// Makes the input, a published table, into the effect list it gives, as
// `quillovar import` does: 0 every line was read, 1 some were not, 2 no
// row was (the input is left as it was), -1 the memory ran out.  The report
// is then the output, one message a line, each to follow the file's name
// as `quillovar import` prints it after the name.
EMSCRIPTEN_KEEPALIVE int qv_import_input()
{
    try {
        TTableImport import = ImportTable(Input);
        std::string report;
        for (const std::string& line : ImportReport(import, ""))
            report += line + "\n";
        Output = std::move(report);
        if (import.Rows == 0)
            return 2;
        Input = std::move(import.List);
        return import.AllRead() ? 0 : 1;
    } catch (const std::exception&) {
        Output.clear();
        return -1;
    }
}

// The report of the last import, its length in qv_output_length().
EMSCRIPTEN_KEEPALIVE const char* qv_import_report()
{
    return Output.data();
}

} // extern "C"
