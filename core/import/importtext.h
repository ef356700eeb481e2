// The text of a table as the import reads it: decoded to UTF-8, its blanks
// and dashes, its lines, and a row's text cleaned into a template.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tableimport {

// The table as UTF-8, whichever way it was written, read by the same rule
// as an effect list.  Broken sequences become U+FFFD, so that what follows
// reads valid UTF-8 only.
std::string DecodeTable(std::string_view bytes, bool& utf8);

// A blank between words: space, tab, the no-break and the typographic
// spaces; the line ends that a quoted CSV field may hold.
bool IsBlank(char32_t c);

bool IsAlnum(char c);
bool IsDash(char32_t c);

std::string_view TrimBlanks(std::string_view s);
void SkipBlanks(std::string_view s, std::size_t& i);

// The physical lines: a line ends at CR LF, LF or CR.
std::vector<std::string_view> SplitLines(std::string_view text);

// A row's text as a template: blanks folded to one and none at either end,
// Windows-1252, '&' doubled so that the window shows it.
struct TCleaned {
    std::string Text;
    std::size_t Replaced = 0; // characters that Windows-1252 lacks, written '?'
};

// `markdown`: the text is a cell's, where "\|" is a bar and "<br>" a break.
TCleaned Clean(std::string_view text, bool markdown);

} // namespace tableimport
