#include "checkreport.h"

std::string FindingLine(std::string_view name, const TListFinding& finding)
{
    std::string line = std::string(name) + ":" + std::to_string(finding.Line);
    if (finding.More > 0)
        line +=
            "-" + std::to_string(finding.LastLine) + ": the same on " + std::to_string(finding.More) + " more lines: ";
    else
        line += ": ";
    return line + finding.Text;
}

std::string UnlistedFindingsLine(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " more finding is" : " more findings are") +
           " not shown here: `quillovar check` lists every one.";
}

std::string CheckSummaryLine(std::size_t templates, std::size_t seeEffect, TListEncoding encoding)
{
    return std::to_string(templates) + (templates == 1 ? " template, " : " templates, ") + std::to_string(seeEffect) +
           " of them set the Target line to \"See effect.\"; read as " + ListEncodingName(encoding);
}
