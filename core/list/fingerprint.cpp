/*
 * Hashes the bytes of a list file up to its first Ctrl-Z, behind a leading mark, and keeps the low
 * 32 bits of the XXH64 value; FormatFingerprint prints that value as hex.
 */
#include "fingerprint.h"

#include "hex.h"

TListFingerprint::TListFingerprint()
{
    Hash.Add("L");
}

void TListFingerprint::Add(std::string_view bytes)
{
    if (Ended)
        return;
    // The Ctrl-Z itself is hashed; every later byte, in this chunk or in any later one, is not.
    if (const std::size_t end = bytes.find('\x1A'); end != std::string_view::npos) {
        bytes = bytes.substr(0, end + 1);
        Ended = true;
    }
    Hash.Add(bytes);
}

TFingerprint TListFingerprint::Value() const
{
    return static_cast<TFingerprint>(Hash.Value());
}

TFingerprint ListFingerprint(std::string_view fileBytes)
{
    TListFingerprint print;
    print.Add(fileBytes);
    return print.Value();
}

TFingerprint NoListFingerprint()
{
    return static_cast<TFingerprint>(Xxh64("N"));
}

std::string FormatFingerprint(TFingerprint fingerprint)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += HexByte(static_cast<unsigned char>(fingerprint >> shift), THexCase::Lower);
    return out;
}
