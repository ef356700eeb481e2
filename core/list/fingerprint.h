// The fingerprint of an effect list: which list a run was rolled on, so
// that a reference is never replayed on another.
#pragma once

#include "xxh64.h"

#include <cstdint>
#include <string>
#include <string_view>

// The fingerprint of an effect list, a hash of its file's bytes; a run with
// no list at all has one of its own.
using TFingerprint = std::uint32_t;

// XXH64 over the bytes of the list file that the loader reads (up to and
// with the first Ctrl-Z, which ends the list), behind a mark that keeps
// every list, the empty one too, apart from the run without a list; its
// low 32 bits.  It runs at the speed of memory, so that taking it costs
// loading a list next to nothing.
class TListFingerprint {
public:
    TListFingerprint();
    // Takes the next bytes of the file; bytes after a Ctrl-Z are left out.
    void Add(std::string_view bytes);
    TFingerprint Value() const;

private:
    TXxh64 Hash;
    bool Ended = false; // a Ctrl-Z was taken
};

TFingerprint ListFingerprint(std::string_view fileBytes);
TFingerprint NoListFingerprint();

// Eight lower-case hex digits.
std::string FormatFingerprint(TFingerprint fingerprint);
