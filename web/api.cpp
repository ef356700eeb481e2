// The page's way into the core: a few C functions that pass texts as raw
// Windows-1252 bytes (a pointer and a length), for the page to decode.
//
// Every call into random/, tables/ and surge/ made by the browser edition is
// in this file.  The module holds one run at a time (its seed, its list and
// every sheet it made, as the window does), the list in use and one set of
// dice.
#include "effectlist.h"
#include "listcheck.h"
#include "reference.h"
#include "rollcontext.h"
#include "session.h"
#include "sheet.h"
#include "surge.h"
#include "tableimport.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

TRollContext Dice;
// The list in use, and its fingerprint: no list until one is read.
std::shared_ptr<const TEffectList> List = std::make_shared<const TEffectList>();
TFingerprint ListPrint = NoListFingerprint();

// The run: every sheet it made, on the list it was made with.  A run keeps
// its list, so that its sheets are made again as they were after another
// list has come into use; the next command then begins a new run.  The
// same bytes read again are the same list, and the run goes on.
struct TRun {
    TSessionHistory History;
    std::shared_ptr<const TEffectList> List;
    std::string Pending; // commands of a reference still to be run
};
std::optional<TRun> Run;

// The sheet picked to be read, and what made it.
SurgeSheet Picked;
TMaker PickedMaker;
std::size_t PickedIndex = 0;

std::string Input;  // bytes the page writes in: an effect list
std::string Output; // the text last asked for
TListReport Report; // of the last list checked
// The check under way, and how far into the input it has read.
std::optional<TListCheck> Checking;
std::size_t CheckedBytes = 0;
std::size_t FindingsSeen = 0;
// The findings a report keeps; `quillovar check` lists every one.
constexpr std::size_t ReportedFindings = 1000;

// What the last roll asked for and how it ended: the page reads each field
// through its own function.
struct TRollOutcome {
    int Roars = 0;
    int Clicks = 0;
    bool Failed = false;
};
TRollOutcome Outcome;

// The page plays the sounds once the roll has returned: the cues count them.
void Listen()
{
    Dice.PlayRoar = [] { ++Outcome.Roars; };
    Dice.PlayClick = [] { ++Outcome.Clicks; };
}

// Runs a roll: 1 when it ended, 0 when it failed (the lines written so far
// stay).  qv_roars() and qv_clicks() then tell the sounds it asked for.
template <typename F>
int Rolled(F roll)
{
    Listen();
    Outcome = {};
    try {
        roll();
    } catch (const std::exception&) {
        Outcome.Failed = true;
    }
    return Outcome.Failed ? 0 : 1;
}

const std::string& Line(int which)
{
    switch (which) {
    case 0: return Picked.Target;
    case 1: return Picked.Duration;
    case 2: return Picked.Special;
    default: return Picked.Effect;
    }
}

// Dice as a run begins: the general generator at `seed` and no ISAAC
// generator yet, so that the first roll makes it from 256 draws.
void Reseed(std::uint32_t seed)
{
    TRollContext fresh;
    fresh.PlatformSeed = seed;
    fresh.PlayClick = std::move(Dice.PlayClick);
    fresh.PlayRoar = std::move(Dice.PlayRoar);
    Dice = std::move(fresh);
}

// A new run from where the dice stand, on the list in use.  The first run
// takes the dice as they were seeded; a later one starts them afresh from
// the general generator's state, so that its seed replays it.
void BeginRun()
{
    if (Run)
        Reseed(Dice.PlatformSeed);
    Run.emplace(TRun{TSessionHistory(Dice.PlatformSeed, ListPrint), List, {}});
}

void Command(TRunCommand command)
{
    if (!Run || Run->History.List() != ListPrint || !Run->Pending.empty())
        BeginRun();
    Run->History.Run(command, Dice, *Run->List);
}

std::size_t Sheets()
{
    return Run ? Run->History.Size() : 0;
}

// Finding i of the report, or an empty one past its end.
const TListFinding& Finding(int i)
{
    static const TListFinding None{0, {}};
    return i >= 0 && static_cast<std::size_t>(i) < Report.Findings.size() ? Report.Findings[i] : None;
}

} // namespace

extern "C" {

// ---- The dice ----------------------------------------------------------------

EMSCRIPTEN_KEEPALIVE void qv_seed(std::uint32_t seed)
{
    Dice.PlatformSeed = seed;
}

EMSCRIPTEN_KEEPALIVE void qv_seed_from_clock()
{
    Dice.SeedPlatformRandom();
}

// ---- The effect list ---------------------------------------------------------

// Room for `length` bytes of a file; null when there is no memory for them.
EMSCRIPTEN_KEEPALIVE char* qv_input(std::size_t length)
{
    try {
        Input.assign(length, '\0');
        return Input.data();
    } catch (const std::exception&) {
        Input.clear();
        Input.shrink_to_fit();
        return nullptr;
    }
}

// Makes the templates of the input bytes the list in use, as the loader
// reads a file.  The number of templates, or -1 (the list is left as it was).
EMSCRIPTEN_KEEPALIVE int qv_use_input()
{
    try {
        auto list = std::make_shared<const TEffectList>(ParseEffectList(Input));
        const TFingerprint print = ListFingerprint(Input);
        List = std::move(list);
        ListPrint = print;
        return static_cast<int>(List->size());
    } catch (const std::exception&) {
        return -1;
    }
}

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

// The input's bytes as they are now (after an import, the list).
EMSCRIPTEN_KEEPALIVE const char* qv_input_data()
{
    return Input.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t qv_input_length()
{
    return Input.size();
}

// Lets the input's memory go once the page is done with it.
EMSCRIPTEN_KEEPALIVE void qv_drop_input()
{
    Input.clear();
    Input.shrink_to_fit();
}

// ---- The run ---------------------------------------------------------------------

// Runs the next command of the run, built on its last sheet; the first
// command, and the first after another list came into use, begins a run.
EMSCRIPTEN_KEEPALIVE int qv_surge()
{
    return Rolled([] { Command(TRunCommand::Surge); });
}

EMSCRIPTEN_KEEPALIVE int qv_dweomer()
{
    return Rolled([] { Command(TRunCommand::Dweomer); });
}

// The roars and the clicks the last roll asked for, in that order.
EMSCRIPTEN_KEEPALIVE int qv_roars()
{
    return Outcome.Roars;
}
EMSCRIPTEN_KEEPALIVE int qv_clicks()
{
    return Outcome.Clicks;
}

// Opens the reference held in the input bytes: a run from its seed on the
// list in use, whose commands qv_replay_step then runs.  0 when it may be
// replayed, -1 for a bad reference, -2 for one made with another list; then
// qv_error() tells why, and the run on hand is kept.
EMSCRIPTEN_KEEPALIVE int qv_open_reference()
{
    try {
        const TReferenceParse parse = ParseReference(Input);
        if (!parse.Reference) {
            Output = parse.Error;
            return -1;
        }
        if (const std::optional<std::string> why = ListMismatch(*parse.Reference, ListPrint)) {
            Output = *why;
            return -2;
        }
        Reseed(parse.Reference->Seed);
        Run.emplace(TRun{TSessionHistory(parse.Reference->Seed, ListPrint), List, parse.Reference->Commands});
        return 0;
    } catch (const std::exception&) {
        Output = "not enough memory to open it";
        return -1;
    }
}

// Runs at most `count` more commands of the reference opened, silently: the
// commands still to run (0 once all have run), or -1 when memory ran out.
EMSCRIPTEN_KEEPALIVE double qv_replay_step(double count)
{
    if (!Run)
        return 0;
    try {
        std::string& pending = Run->Pending;
        const std::size_t steps = std::min(pending.size(), static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < steps; ++i)
            Run->History.Run(static_cast<TRunCommand>(pending[i]), Dice, *Run->List);
        pending.erase(0, steps);
        return static_cast<double>(pending.size());
    } catch (const std::exception&) {
        Run.reset();
        return -1;
    }
}

// 1 while the run's list is the list in use (the same bytes), 0 when the
// next command begins a new run.
EMSCRIPTEN_KEEPALIVE int qv_run_on_list()
{
    return Run && Run->History.List() == ListPrint ? 1 : 0;
}

// The sheets of the run so far, and its seed.
EMSCRIPTEN_KEEPALIVE double qv_sheets()
{
    return static_cast<double>(Sheets());
}
EMSCRIPTEN_KEEPALIVE std::uint32_t qv_run_seed()
{
    return Run ? Run->History.Seed() : Dice.PlatformSeed;
}

// Picks sheet `index` of the run (0 the first) for qv_line, qv_maker,
// qv_copy_text and qv_reference: 1, or 0 when there is no such sheet.
EMSCRIPTEN_KEEPALIVE int qv_pick(double index)
{
    if (!(index >= 0) || index >= static_cast<double>(Sheets()))
        return 0;
    const auto at = static_cast<std::size_t>(index);
    try {
        if (at + 1 == Sheets()) {
            Picked = Run->History.Last();
            PickedMaker = Run->History.LastMaker();
        } else {
            Picked = Run->History.Sheet(at, *Run->List, &PickedMaker);
        }
        PickedIndex = at;
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

// Line 0 Target, 1 Duration, 2 Special, 3 Effect of the sheet picked: its
// bytes as held.
EMSCRIPTEN_KEEPALIVE const char* qv_line(int which)
{
    return Line(which).data();
}
EMSCRIPTEN_KEEPALIVE std::size_t qv_line_length(int which)
{
    return Line(which).size();
}

// The texts below go into one output, read with qv_output_length.

// What made the sheet picked: "Surge", "Dweomer: surge" ...
EMSCRIPTEN_KEEPALIVE const char* qv_maker()
{
    Output = DescribeMaker(PickedMaker);
    return Output.data();
}

// The text that Copy puts on the clipboard for the sheet picked.
EMSCRIPTEN_KEEPALIVE const char* qv_copy_text()
{
    Output = CopyText(Picked);
    return Output.data();
}

// The reference of the sheet picked, with the list's fingerprint.
EMSCRIPTEN_KEEPALIVE const char* qv_reference()
{
    Output = Run ? FormatReference(Run->History.Reference(PickedIndex)) : std::string();
    return Output.data();
}

// Why the last reference could not be opened.
EMSCRIPTEN_KEEPALIVE const char* qv_error()
{
    return Output.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t qv_output_length()
{
    return Output.size();
}

} // extern "C"
