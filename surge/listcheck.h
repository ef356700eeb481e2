// Checks an effect list for what the loader will do that its author may not
// expect: cut lines, empty templates, placeholders in other letter cases,
// unknown %words%, text after a Ctrl-Z, mixed line ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TListFinding {
    std::size_t Line; // 1-based
    std::string Text;
};

struct TListReport {
    std::vector<TListFinding> Findings;
    std::size_t Templates = 0;
    std::size_t SeeEffect = 0; // templates that set the Target line to "See effect."
};

TListReport CheckSurgeList(std::string_view bytes);
