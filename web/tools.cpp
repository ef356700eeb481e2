// The page's check and import of a picked file, a module of their own
// (quillovar-tools) that the page loads only when a file is picked, so that
// the first visit carries only what rolling needs.  Texts go in and out as
// raw bytes, as in api.cpp.
#include "buffers.h"
#include "checkreport.h"
#include "effectlist.h"
#include "listcheck.h"
#include "tableimport.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using web::Input;
using web::Output;

// The last check's report: the lines of its findings, each to follow the
// list's name, at most TListCheck::MostReported, and the line that ends it.
// While the check is under way, how far into the input it has read.
std::vector<std::string> FindingLines;
std::string ReportEnd;
std::optional<TListCheck> Checking;
std::size_t CheckedBytes = 0;

void DropReport()
{
    Checking.reset();
    FindingLines.clear();
    ReportEnd.clear();
}

} // namespace

extern "C" {

// Checks the input bytes as `quillovar check` does, a piece at a time, so
// that the page stays live on a long list: qv_check_begin, then
// qv_check_step until it returns 0.  The report is check's, folds and
// counts included.
EMSCRIPTEN_KEEPALIVE int qv_check_begin()
{
    try {
        DropReport();
        CheckedBytes = 0;
        // The loader decides how the list is read from the whole input.
        Checking.emplace([](const TListFinding& finding) { FindingLines.push_back(FindingLine("", finding)); },
                         ListEncodingOf(Input));
        return 0;
    } catch (const std::exception&) {
        DropReport();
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
        ReportEnd = CheckSummaryLine(Checking->Templates(), Checking->SeeEffect(), Checking->Encoding()) + "\n";
        Checking.reset();
        return 0;
    } catch (const std::exception&) {
        DropReport();
        return -1;
    }
}

// The lines of the findings in the report.  Line i, as `quillovar check`
// prints it after the list's name, without its line end; empty past the
// last.
EMSCRIPTEN_KEEPALIVE int qv_report_findings()
{
    return static_cast<int>(FindingLines.size());
}
EMSCRIPTEN_KEEPALIVE const char* qv_finding_text(int i)
{
    return i >= 0 && static_cast<std::size_t>(i) < FindingLines.size() ? FindingLines[i].data() : "";
}
EMSCRIPTEN_KEEPALIVE std::size_t qv_finding_length(int i)
{
    return i >= 0 && static_cast<std::size_t>(i) < FindingLines.size() ? FindingLines[i].size() : 0;
}

// The line that ends the report, with its line end: the count of the
// templates and how the list is read.
EMSCRIPTEN_KEEPALIVE const char* qv_report_end()
{
    return ReportEnd.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t qv_report_end_length()
{
    return ReportEnd.size();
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
        // A message at a time: a table of millions of lines may have as many.
        Output.clear();
        ImportReport(import, "", [](std::string_view message) {
            Output += message;
            Output += '\n';
        });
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
