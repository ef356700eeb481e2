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

void ParsePlainList(std::string_view text, TRowSink& sink)
{
    sink.Form = TTableForm::Plain;
    TLines lines(text);
    for (std::string_view line; lines.Next(line);) {
        line = TrimBlanks(line);
        if (!line.empty())
            sink.Row({lines.Number(), std::nullopt, WithoutBullet(line)});
    }
}

} // namespace tableimport
