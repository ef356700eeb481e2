#include "rolleddice.h"

#include "rollcontext.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// A letter of Windows-1252, a digit or "_": what a dice expression must not
// touch.
bool IsWordByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_')
        return true;
    switch (u) {
    // S, OE and Z with a caron or ligature, both cases, and Y with diaeresis;
    // the ordinal a, micro and ordinal o.
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA: return true;
    // The letters from A grave on, but the signs of times and division.
    default: return u >= 0xC0 && u != 0xD7 && u != 0xF7;
    }
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The digits from `at` on: their value, capped past any bound that counts,
// and where they end.
struct TNumber {
    std::int32_t Value = 0;
    std::size_t End = 0;
};

TNumber ReadNumber(std::string_view text, std::size_t at)
{
    TNumber number{0, at};
    while (number.End < text.size() && IsDigit(text[number.End])) {
        if (number.Value < 100'000)
            number.Value = number.Value * 10 + (text[number.End] - '0');
        ++number.End;
    }
    return number;
}

struct TExpression {
    std::int32_t Count, Sides, Bonus; // Bonus signed
    std::size_t End;                  // one past its last byte
    bool Valid;
};

// The longest form of an expression that starts at `at`, whether or not it
// is a valid one; End == at when none starts there.
TExpression ReadExpression(std::string_view text, std::size_t at)
{
    TExpression none{0, 0, 0, at, false};
    const TNumber count = ReadNumber(text, at);
    if (count.End >= text.size() || (text[count.End] != 'd' && text[count.End] != 'D'))
        return none;
    const TNumber sides = ReadNumber(text, count.End + 1);
    if (sides.End == count.End + 1)
        return none;
    TExpression e{count.End == at ? 1 : count.Value, sides.Value, 0, sides.End, true};
    if (e.End + 1 < text.size() && (text[e.End] == '+' || text[e.End] == '-') && IsDigit(text[e.End + 1])) {
        const TNumber bonus = ReadNumber(text, e.End + 1);
        e.Bonus = text[e.End] == '-' ? -bonus.Value : bonus.Value;
        e.Valid = bonus.Value <= 999;
        e.End = bonus.End;
    }
    e.Valid = e.Valid && e.Count >= 1 && e.Count <= 99 && e.Sides >= 2 && e.Sides <= 1000 &&
              (e.End == text.size() || !IsWordByte(text[e.End]));
    return e;
}

// The first d or D from `from` on, or npos: where an expression may stand.
// Eight bytes at a time, d and D alike once 0x20 is set in each: a line is
// read in a few steps, most of it holding no d at all.
std::size_t NextD(std::string_view text, std::size_t from)
{
    std::size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u, Case = 0x2020202020202020u,
                                Ds = 0x6464646464646464u;
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            const std::uint64_t x = (word | Case) ^ Ds; // a byte of 0 where a d stands
            // The lowest byte flagged is the first 0; those above it may be
            // flagged by a borrow and are not read.
            const std::uint64_t zero = (x - Ones) & ~x & Highs;
            if (zero != 0)
                return i + static_cast<std::size_t>(std::countr_zero(zero)) / 8;
        }
    }
    for (; i < text.size(); ++i)
        if ((text[i] | 0x20) == 'd')
            return i;
    return std::string_view::npos;
}

} // namespace

void RollDiceIn(TRollContext& dice, std::string& text, std::string& scratch)
{
    const std::string_view view(text);
    std::string& out = scratch;
    std::size_t done = 0;    // text before it is in `out`
    std::size_t scanned = 0; // no expression starts inside what was read before it
    bool rolled = false;
    // Every expression has a d with a digit after it: the d are found first,
    // and the count before one is read back from it.
    for (std::size_t d = NextD(view, 0); d != std::string_view::npos; d = NextD(view, std::max(d + 1, scanned))) {
        if (d + 1 >= view.size() || !IsDigit(view[d + 1]))
            continue;
        std::size_t at = d;
        while (at > scanned && IsDigit(view[at - 1]))
            --at;
        if ((at == scanned && at > 0 && IsDigit(view[at - 1])) || (at > 0 && IsWordByte(view[at - 1])))
            continue; // inside a word, or inside what was read before
        const TExpression e = ReadExpression(view, at);
        scanned = e.End;
        if (!e.Valid)
            continue; // neither it nor anything inside it is an expression
        if (!rolled) {
            out.clear();
            rolled = true;
        }
        std::int32_t total = e.Bonus;
        for (std::int32_t die = 0; die < e.Count; ++die)
            total += dice.Roll(e.Sides) + 1;
        out.append(view, done, at - done);
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof digits, total);
        out.append(digits, written.ptr);
        out += " (";
        out.append(view, at, e.End - at);
        out += ')';
        done = e.End;
    }
    if (!rolled)
        return;
    out.append(view, done, std::string_view::npos);
    text.swap(out);
}
