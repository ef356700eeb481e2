// The surge on show: four 8-bit lines.  Texts are stored as built; an "&"
// is an access-key mark for the window, so "&&" stands for one ampersand.
#pragma once

#include "templatelist.h"

#include <string>
#include <vector>

struct SurgeSheet {
    std::string Target = "None";
    std::string Duration = "None";
    std::string Special = "No";
    std::string Effect = "None";

    friend bool operator==(const SurgeSheet&, const SurgeSheet&) = default;
};

// The text that Copy puts on the clipboard: each line behind its label and
// followed by CR LF, the lines exactly as the sheet holds them.
std::string CopyText(const SurgeSheet& sheet);
