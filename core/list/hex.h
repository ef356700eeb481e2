#pragma once

#include <string>

// Two hex digits of a byte: "E9" for the \xE9 of a terminal or a finding,
// "e9" for the \u00e9 of JSON.
enum class THexCase { Upper, Lower };

inline std::string HexByte(unsigned char c, THexCase hexCase = THexCase::Upper)
{
    const char* digits = hexCase == THexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    return {digits[c >> 4], digits[c & 15]};
}
