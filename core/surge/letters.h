// Letter case as the effect list sees it: only A to Z fold to a to z, so
// that every other byte, those above 127 included, compares exactly.
#pragma once

constexpr char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
