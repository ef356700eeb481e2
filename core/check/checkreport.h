// The wording of a list check's report, a line at a time, as
// `quillovar check` prints it and the page shows it: each finding after the
// list's name, then a line that counts the templates.  No line ends.
#pragma once

#include "listcheck.h"
#include "textencoding.h"

#include <cstddef>
#include <string>
#include <string_view>

// A finding in the list `name`: "NAME:LINE: TEXT", or for a folded one
// "NAME:LINE-LAST: the same on MORE more lines: TEXT"; for the count of
// the lines of a kind not listed, "NAME:LINE-LAST: MORE more lines with
// unknown placeholders, not listed one by one".
std::string FindingLine(std::string_view name, const TListFinding& finding);

// The report's last line: the templates, how many of them set the Target
// line to "See effect.", and how the list is read.
std::string CheckSummaryLine(std::size_t templates, std::size_t seeEffect, TListEncoding encoding);
