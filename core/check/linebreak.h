// Where the window's labels may end a line: Qt lays a text out by the
// Unicode line-breaking rules (UAX #14), with its own reading of the rule
// that keeps numbers whole, and breaks after every blank whatever the rules
// say.  Here for the characters of Windows-1252, so that the list check can
// lay a text out as the Effect box does without Qt.
#pragma once

#include <string_view>
#include <vector>

// Whether a blank for the label's layout: the line may break after it, and
// it takes no room at the end of a line.  The label draws a tab as a blank.
constexpr bool IsLayoutBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// For each character of `text` (Windows-1252, as the label shows it, "\n"
// for a line break), whether a line may begin with it: after blanks, after
// a line break, and inside other text where the rules allow a break before
// it.  Never at the first character, nor at a blank.
std::vector<bool> LineStarts(std::string_view text);
