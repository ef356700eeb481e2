// A reference names one sheet of a run: the seed, a dash, the run's house
// rules and a dash when it has any, and the commands run since the window
// opened, as counted letters; optionally a dash and the fingerprint of the
// effect list the run used.
//
//   reference   = seed "-" [ rules "-" ] run { run } [ "-" fingerprint ]
//   seed        = decimal, 0 to 4294967295
//   rules       = "r" rule { rule }      each rule at most once, any order
//   rule        = "l" | "n" | "d"        l: only my list, n: no repeats,
//                                        d: dice rolled (rules.h)
//   run         = [ count ] command      count: decimal, 1 or more
//
// A seed and a count may be written with leading zeros, which change
// nothing: "042-02s" is "42-2s".
//   command     = "s" | "S" | "d" | "D"  s: a surge, d: a Dweomer check
//   fingerprint = 8 hex digits, either case
//
// Letters may be written in either case.  "42-2sd3s" is s, s, d, s, s, s
// from seed 42; "42-rnd-2sd3s" is the same commands under no repeats and dice
// rolled.  A reference without rules is a run without rules, and one with a
// rule that this version does not know is refused, naming it: a run is never
// made without a rule its reference asks for.  The rules piece begins with r,
// which no run begins with, so a reference written before there were rules
// reads as it always has.  A reference is one token of letters, digits and
// dashes, so it passes unquoted through a URL, a shell and a chat message.
#pragma once

#include "fingerprint.h"
#include "rules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The commands of a run: one letter a command, 's' or 'd'.
enum class TRunCommand : char { Surge = 's', Dweomer = 'd' };

// The most commands one reference may hold, counted over all its runs.
inline constexpr std::size_t MaxReferenceCommands = 1'000'000;

struct TReference {
    std::uint32_t Seed = 0;
    std::string Commands; // one TRunCommand letter a command, in order
    std::optional<TFingerprint> Fingerprint;
    TRules Rules = {}; // none: a run without rules

    friend bool operator==(const TReference&, const TReference&) = default;
};

struct TReferenceParse {
    std::optional<TReference> Reference;
    std::string Error; // what is wrong, when Reference is empty
};

TReferenceParse ParseReference(std::string_view text);

// The shortest form: lower case, the rules in the order l, n, d, neighbouring
// commands of one kind joined into one run, a count only where it is more
// than one.
std::string FormatReference(const TReference& reference);
