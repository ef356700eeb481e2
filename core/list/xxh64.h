// XXH64, the published 64-bit xxHash, read in pieces: the same value as
// hashing all the bytes at once, on any machine (words are read little-end
// first, whatever the machine's order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class TXxh64 {
public:
    explicit TXxh64(std::uint64_t seed = 0);

    void Add(std::string_view bytes);
    // The hash of everything added so far; more may be added after.
    std::uint64_t Value() const;

private:
    std::uint64_t Seed;
    std::uint64_t Lanes[4];
    std::uint64_t Total = 0;   // bytes added
    unsigned char Pending[32]; // the start of a stripe not yet whole
    std::size_t PendingSize = 0;
};

std::uint64_t Xxh64(std::string_view bytes, std::uint64_t seed = 0);
