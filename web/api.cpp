// The page's way into the core: a few C functions that pass texts as raw
// Windows-1252 bytes (a pointer and a length), for the page to decode.
//
// Every call into random/, tables/ and surge/ made by the browser edition is
// in this file.  The module holds one sheet, one list and one set of dice,
// like the window.
#include "effectlist.h"
#include "listcheck.h"
#include "rollcontext.h"
#include "sheet.h"
#include "surge.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace {

TRollContext Dice;
SurgeSheet Sheet;
TEffectList List;
std::string Input;  // bytes the page writes in: an effect list
std::string Output; // the text last asked for
TListReport Report; // of the last list checked

// Sounds that the last roll asked for.
std::uint32_t Roars = 0;
std::uint32_t Clicks = 0;

constexpr std::uint32_t RollFailed = 0x80000000u;

// The page plays the sounds once the roll has returned: the cues count them.
void Listen()
{
    Dice.PlayRoar = [] { ++Roars; };
    Dice.PlayClick = [] { ++Clicks; };
}

// Runs a roll: the roars in the low 15 bits, the clicks in bits 16 to 30,
// bit 31 when the roll failed (the lines written so far stay).
template <typename F>
std::uint32_t Rolled(F roll)
{
    Listen();
    Roars = Clicks = 0;
    std::uint32_t failed = 0;
    try {
        roll();
    } catch (const std::exception&) {
        failed = RollFailed;
    }
    const auto clamp = [](std::uint32_t n) { return n > 0x7FFFu ? 0x7FFFu : n; };
    return clamp(Roars) | clamp(Clicks) << 16 | failed;
}

const std::string& Line(int which)
{
    switch (which) {
    case 0: return Sheet.Target;
    case 1: return Sheet.Duration;
    case 2: return Sheet.Special;
    default: return Sheet.Effect;
    }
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

EMSCRIPTEN_KEEPALIVE std::uint32_t qv_platform_seed()
{
    return Dice.PlatformSeed;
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

// Replaces the list with the templates of the input bytes, as the loader
// reads a file.  The number of templates, or -1 (the list is left as it was).
EMSCRIPTEN_KEEPALIVE int qv_use_input()
{
    try {
        TEffectList list = ParseEffectList(Input);
        List.swap(list);
        return static_cast<int>(List.size());
    } catch (const std::exception&) {
        return -1;
    }
}

// Checks the input bytes as `quillovar check` does: the number of findings,
// or -1.
EMSCRIPTEN_KEEPALIVE int qv_check_input()
{
    try {
        Report = CheckEffectList(Input);
        return static_cast<int>(Report.Findings.size());
    } catch (const std::exception&) {
        Report = {};
        return -1;
    }
}

EMSCRIPTEN_KEEPALIVE int qv_report_templates()
{
    return static_cast<int>(Report.Templates);
}
EMSCRIPTEN_KEEPALIVE int qv_report_see_effect()
{
    return static_cast<int>(Report.SeeEffect);
}
EMSCRIPTEN_KEEPALIVE int qv_finding_line(int i)
{
    return static_cast<int>(Finding(i).Line);
}
EMSCRIPTEN_KEEPALIVE const char* qv_finding_text(int i)
{
    return Finding(i).Text.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t qv_finding_length(int i)
{
    return Finding(i).Text.size();
}

// Lets the input's memory go once the page is done with it.
EMSCRIPTEN_KEEPALIVE void qv_drop_input()
{
    Input.clear();
    Input.shrink_to_fit();
}

// ---- Rolls and the sheet -----------------------------------------------------

EMSCRIPTEN_KEEPALIVE std::uint32_t qv_surge()
{
    return Rolled([] { RollSurge(Dice, Sheet, List); });
}

EMSCRIPTEN_KEEPALIVE std::uint32_t qv_dweomer()
{
    return Rolled([] { DweomerCheck(Dice, Sheet, List); });
}

// Line 0 Target, 1 Duration, 2 Special, 3 Effect: its bytes as held.
EMSCRIPTEN_KEEPALIVE const char* qv_line(int which)
{
    return Line(which).data();
}
EMSCRIPTEN_KEEPALIVE std::size_t qv_line_length(int which)
{
    return Line(which).size();
}

// The text that Copy puts on the clipboard.
EMSCRIPTEN_KEEPALIVE const char* qv_copy_text()
{
    Output = CopyText(Sheet);
    return Output.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t qv_output_length()
{
    return Output.size();
}

} // extern "C"
