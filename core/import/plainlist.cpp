// Plain lists: a line a row, with no numbers.
#include "importrows.h"
#include "importtext.h"

namespace tableimport {

namespace {

// A bullet before a line of a plain list: "- ", "* ", "+ ", "• ".
std::string_view WithoutBullet(std::string_view line)
{
    for (const std::string_view bullet : {"- ", "* ", "+ ", "\u2022 ", "\u2022\t", "-\t", "*\t"})
        if (line.starts_with(bullet))
            return TrimBlanks(line.substr(bullet.size()));
    return line;
}

} // namespace

void ParsePlainList(const std::vector<std::string_view>& lines, TParsed& parsed)
{
    parsed.Form = TTableForm::Plain;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = TrimBlanks(lines[n]);
        if (!line.empty())
            parsed.Rows.push_back({n + 1, std::nullopt, WithoutBullet(line)});
    }
}

} // namespace tableimport
