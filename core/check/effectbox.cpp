#include "effectbox.h"

#include "beings.h"
#include "expansion.h"
#include "linebreak.h"
#include "placeholders.h"
#include "words.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

// Widths in 1/64 px, as the font table gives them.
using TWidth = long;

TWidth Advance(char c)
{
    return effectfont::Advance[static_cast<unsigned char>(c)];
}

TWidth Width(std::string_view text)
{
    TWidth width = 0;
    for (const char c : text)
        width += Advance(c);
    return width;
}

// The text as the label draws it: a single "&" taken out, "&&" as one "&".
std::string Shown(std::string_view caption)
{
    std::string shown;
    shown.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && ++i == caption.size())
            break;
        shown += caption[i];
    }
    // A line break at the end starts no line that shows.
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    return shown;
}

// The widest of the words that `word` takes from each row.
template <class Row, class Word>
std::string_view Widest(std::span<const Row> rows, Word word)
{
    std::string_view widest;
    TWidth most = -1;
    for (const Row& row : rows) {
        const std::string_view text = word(row);
        const TWidth width = Width(text);
        if (width > most) {
            most = width;
            widest = text;
        }
    }
    return widest;
}

} // namespace

TEffectBoxLayout LayOutEffect(std::string_view caption)
{
    // Most captions show as they are written.
    std::string shown;
    std::string_view text = caption;
    if (caption.find('&') != std::string_view::npos || (!caption.empty() && caption.back() == '\n')) {
        shown = Shown(caption);
        text = shown;
    }
    const std::vector<bool> starts = LineStarts(text);
    constexpr TWidth room = TWidth{EffectBoxWidth} * 64;
    TEffectBoxLayout layout;
    TWidth line = 0;       // of the pieces placed on the line so far
    bool lineUsed = false; // a piece stands on it
    TWidth blanks = 0;     // before the piece being read
    TWidth piece = 0;
    TWidth hyphen = 0; // shown after the piece if the line breaks at its soft hyphen
    std::size_t pieceChars = 0;
    // The piece goes on the line after its blanks, or starts the next line
    // when it does not fit there; blanks at the end of a line take no room.
    const auto place = [&] {
        if (pieceChars == 0)
            return;
        if (lineUsed && line + blanks + piece + hyphen > room) {
            ++layout.Lines;
            line = piece;
        } else {
            line += blanks + piece;
        }
        lineUsed = true;
        if (piece > room)
            layout.WideWord = std::max(layout.WideWord, pieceChars);
        blanks = piece = hyphen = 0;
        pieceChars = 0;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            place();
            ++layout.Lines;
            line = blanks = 0;
            lineUsed = false;
        } else if (IsLayoutBlank(c)) {
            place(); // the label draws a tab as a blank
            blanks += Advance(' ');
        } else {
            if (starts[i]) {
                if (static_cast<unsigned char>(text[i - 1]) == 0xAD) // a soft hyphen
                    hyphen = Advance('-');
                place();
            }
            piece += Advance(c);
            ++pieceChars;
        }
    }
    place();
    return layout;
}

std::string WidestExpansion(std::string_view templ)
{
    return WidestExpansion(templ, ScanPlaceholders(templ));
}

std::string WidestExpansion(std::string_view templ, const TPlaceholders& found)
{
    std::string text(templ);
    std::string scratch;
    if (found.AnyTarget) {
        const std::string_view being =
            DrawsABeing(found) ? Widest(BeingTable(), [](const TBeingRow& row) { return row.Singular; }) : "target";
        ReplaceText(text, TargetPlaceholder, being, scratch);
    }
    if (found.AnyCaster)
        ReplaceText(text, CasterPlaceholder, "target", scratch);
    if (found.AnyObjects)
        ReplaceText(text, ObjectsPlaceholder,
                    Widest(ObjectTable(), [](const TObjectWord& word) { return word.Plural; }), scratch);
    return text;
}
