// A reference names one sheet of a run: the seed, a dash, and the commands
// run since the window opened, as counted letters; optionally a dash and the
// fingerprint of the effect list the run used.
//
//   reference   = seed "-" run { run } [ "-" fingerprint ]
//   seed        = decimal, 0 to 4294967295
//   run         = [ count ] command      count: decimal, 1 or more
//
// A seed and a count may be written with leading zeros, which change
// nothing: "042-02s" is "42-2s".
//   command     = "s" | "S" | "d" | "D"  s: a surge, d: a Dweomer check
//   fingerprint = 8 hex digits, either case
//
// "42-2sd3s" is s, s, d, s, s, s from seed 42.  A reference is one token of
// letters, digits and dashes, so it passes unquoted through a URL, a shell
// and a chat message.
#pragma once

#include "fingerprint.h"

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

    friend bool operator==(const TReference&, const TReference&) = default;
};

struct TReferenceParse {
    std::optional<TReference> Reference;
    std::string Error; // what is wrong, when Reference is empty
};

TReferenceParse ParseReference(std::string_view text);

// The shortest form: lower case, neighbouring commands of one kind joined
// into one run, a count only where it is more than one.
std::string FormatReference(const TReference& reference);
