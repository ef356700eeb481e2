// How the window's Effect box shows a text: laid out as its label lays it
// out, with the widths of the font it draws with, taken when the program was
// built (effectfont.h), so that the list check needs no display.
#pragma once

#include "effectfont.h"
#include "placeholders.h"

#include <cstddef>
#include <string>
#include <string_view>

// The box is 473 px wide; the orange rule covers it from 72 px down, so that
// it shows this many lines whole.
constexpr int EffectBoxWidth = 473;
constexpr int EffectBoxShownHeight = 72;
constexpr std::size_t EffectBoxWholeLines = EffectBoxShownHeight / effectfont::LineSpacing;

struct TEffectBoxLayout {
    std::size_t Lines = 1;
    // Characters of the longest piece wider than the box, which runs past
    // its right edge on a line of its own; 0 when every piece fits.
    std::size_t WideWord = 0;
};

// `caption`: the Effect line as the sheet holds it (Windows-1252, "&" read
// as an access-key mark).  It breaks where the label breaks (LineStarts in
// linebreak.h); a line break in it starts a new line.  The widths leave out
// kerning, so a line may come out a pixel or two wider.
TEffectBoxLayout LayOutEffect(std::string_view caption);

// The template with each placeholder replaced by the widest text that the
// expansion can put there: the widest being, "target", the widest objects.
// `found`: the template's placeholders, when they are known already.
std::string WidestExpansion(std::string_view templ);
std::string WidestExpansion(std::string_view templ, const TPlaceholders& found);
