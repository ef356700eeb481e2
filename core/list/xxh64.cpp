/*
 * Computes XXH64 over bytes that arrive in any number of pieces. Add runs each whole 32-byte
 * stripe through the four lanes and holds up to 31 leftover bytes in Pending, so a stripe split
 * across two calls is finished when the next bytes come. Value folds the lanes (only once at least
 * 32 bytes have been added), the byte count, the pending tail and a final mixing, and changes no
 * state, so Add may go on after it. Xxh64 is the one-call form: one Add, then Value.
 */
#include "xxh64.h"

#include <bit>
#include <cstring>

namespace {

// The constants of the published XXH64; each step below multiplies by some of them.
constexpr std::uint64_t P1 = 0x9E3779B185EBCA87u, P2 = 0xC2B2AE3D27D4EB4Fu, P3 = 0x165667B19E3779F9u,
                        P4 = 0x85EBCA77C2B2AE63u, P5 = 0x27D4EB2F165667C5u;

constexpr std::uint64_t Rotl(std::uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

// The word that the bytes at `p` make, the first the lowest.
std::uint64_t Read64(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    // On a big-endian machine the loaded word is byte-reversed so that the byte at `p` ends up
    // lowest, as the hash's little-endian reading needs.
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i, word >>= 8)
            swapped = swapped << 8 | (word & 0xFF);
        word = swapped;
    }
    return word;
}

std::uint64_t Read32(const unsigned char* p)
{
    return std::uint64_t{p[0]} | std::uint64_t{p[1]} << 8 | std::uint64_t{p[2]} << 16 | std::uint64_t{p[3]} << 24;
}

constexpr std::uint64_t Round(std::uint64_t acc, std::uint64_t input)
{
    return Rotl(acc + input * P2, 31) * P1;
}

constexpr std::uint64_t Merge(std::uint64_t acc, std::uint64_t lane)
{
    return (acc ^ Round(0, lane)) * P1 + P4;
}

void Stripe(std::uint64_t (&lanes)[4], const unsigned char* p)
{
    for (int i = 0; i < 4; ++i)
        lanes[i] = Round(lanes[i], Read64(p + 8 * i));
}

} // namespace

TXxh64::TXxh64(std::uint64_t seed) : Seed(seed), Lanes{seed + P1 + P2, seed + P2, seed, seed - P1} {}

void TXxh64::Add(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    Total += n;
    // A partial stripe is topped up first, and if the new bytes don't fill it they all stay
    // pending. Example: 20 pending and 20 new: 12 finish the stripe, which is mixed, and 8 go on
    // to the loop below.
    if (PendingSize > 0) {
        const std::size_t take = n < 32 - PendingSize ? n : 32 - PendingSize;
        std::memcpy(Pending + PendingSize, p, take);
        PendingSize += take;
        p += take;
        n -= take;
        if (PendingSize < 32)
            return;
        Stripe(Lanes, Pending);
        PendingSize = 0;
    }
    for (; n >= 32; p += 32, n -= 32)
        Stripe(Lanes, p);
    // Fewer than 32 bytes are left here; they wait for the next Add or for Value.
    std::memcpy(Pending, p, n);
    PendingSize = n;
}

std::uint64_t TXxh64::Value() const
{
    std::uint64_t h;
    // Below 32 bytes in all no stripe was ever mixed, so the lanes are unused and the hash starts
    // from the seed instead.
    if (Total >= 32) {
        h = Rotl(Lanes[0], 1) + Rotl(Lanes[1], 7) + Rotl(Lanes[2], 12) + Rotl(Lanes[3], 18);
        for (const std::uint64_t lane : Lanes)
            h = Merge(h, lane);
    } else {
        h = Seed + P5;
    }
    h += Total;
    const unsigned char* p = Pending;
    std::size_t n = PendingSize;
    // The pending tail, up to 31 bytes, is taken 8, then 4, then 1 at a time: 13 bytes take one
    // 8-byte step, one 4-byte step and one 1-byte step.
    for (; n >= 8; p += 8, n -= 8)
        h = Rotl(h ^ Round(0, Read64(p)), 27) * P1 + P4;
    if (n >= 4) {
        h = Rotl(h ^ Read32(p) * P1, 23) * P2 + P3;
        p += 4;
        n -= 4;
    }
    for (; n > 0; ++p, --n)
        h = Rotl(h ^ *p * P5, 11) * P1;
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

std::uint64_t Xxh64(std::string_view bytes, std::uint64_t seed)
{
    TXxh64 hash(seed);
    hash.Add(bytes);
    return hash.Value();
}
