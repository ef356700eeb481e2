#include "linebreak.h"

#include <array>
#include <cstddef>

namespace {

// The line-break classes (UAX #14) of the characters of Windows-1252, as
// Qt's tables give them: the "ambiguous" ones as letters, the controls as
// combining marks.
enum class TClass : unsigned char {
    AL, // letters, and the symbols that stand with them
    NU, // digits
    OP, // opening brackets and low quotes: no break after them
    CL, // closing braces: no break before them
    CP, // closing brackets
    QU, // quotes: no break on either side, but after blanks
    GL, // the no-break space
    EX, // ! ?
    SY, // the slash
    IS, // , . : ;
    PR, // what comes before a number: $ + \ and currency
    PO, // what comes after one: % and the like
    IN, // the ellipsis
    HY, // the hyphen
    BA, // what the line may break after: | en dash, soft hyphen
    BB, // what it may break before: the acute accent
    B2, // the em dash
    CM, // a control: it goes with the character before it
    Blank,
    Count
};

// The parts of a number, which the rule LB25 keeps on one line.
enum class TPart : unsigned char {
    None,
    Prefix,  // PR, PO
    Opening, // OP, HY
    Digit,   // NU
    Infix,   // SY, IS, and letters that are mathematical symbols
    Closing, // CL, CP
};

struct TCharacter {
    TClass Class;
    TPart Part;
    bool Letter; // AL and no part of a number
};

constexpr TPart PartOf(TClass c, bool math)
{
    switch (c) {
    case TClass::PR:
    case TClass::PO: return TPart::Prefix;
    case TClass::OP:
    case TClass::HY: return TPart::Opening;
    case TClass::NU: return TPart::Digit;
    case TClass::SY:
    case TClass::IS: return TPart::Infix;
    case TClass::CL:
    case TClass::CP: return TPart::Closing;
    case TClass::AL: return math ? TPart::Infix : TPart::None;
    default: return TPart::None;
    }
}

constexpr std::array<TCharacter, 256> Characters = [] {
    std::array<TClass, 256> cls{};
    cls.fill(TClass::AL);
    const auto set = [&](std::string_view bytes, TClass c) {
        for (const char b : bytes)
            cls[static_cast<unsigned char>(b)] = c;
    };
    for (int b = 0; b < 0x20; ++b)
        cls[b] = TClass::CM;
    for (int b = '0'; b <= '9'; ++b)
        cls[b] = TClass::NU;
    set(std::string_view("\x7f\x81\x8d\x8f\x90\x9d", 6), TClass::CM);
    set("\t\v\f ", TClass::Blank); // as IsLayoutBlank has them
    set("([{\x82\x84\xa1\xbf", TClass::OP);
    set("}", TClass::CL);
    set(")]", TClass::CP);
    set("\"'\x8b\x91\x92\x93\x94\x9b\xab\xbb", TClass::QU);
    set("\xa0", TClass::GL);
    set("!?", TClass::EX);
    set("/", TClass::SY);
    set(",.:;", TClass::IS);
    set("$+\\\x80\xa3\xa4\xa5\xb1", TClass::PR);
    set("%\x89\xa2\xb0", TClass::PO);
    set("\x85", TClass::IN);
    set("-", TClass::HY);
    set("|\x96\xad", TClass::BA);
    set("\xb4", TClass::BB);
    set("\x97", TClass::B2);
    // The letters that are mathematical symbols: < = > ~ not times divided.
    constexpr std::string_view math = "<=>~\xac\xd7\xf7";
    std::array<TCharacter, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const TPart part = PartOf(cls[b], math.find(static_cast<char>(b)) != std::string_view::npos);
        table[b] = {cls[b], part, cls[b] == TClass::AL && part == TPart::None};
    }
    return table;
}();

const TCharacter& CharacterOf(char c)
{
    return Characters[static_cast<unsigned char>(c)];
}

// Whether the line may break between two characters with no blank between
// them: the rules LB12 to LB31, for the classes above (a control that
// stands alone counts as a letter).  Where no rule holds, it may (LB31).
constexpr bool BreaksBetween(TClass before, TClass after)
{
    using enum TClass;
    const auto is = [](TClass c, std::initializer_list<TClass> set) {
        for (const TClass s : set)
            if (c == s)
                return true;
        return false;
    };
    if (is(after, {CL, CP, EX, IS, SY}) || before == OP) // LB13, LB14
        return false;
    if (before == QU || after == QU || before == GL) // LB19, LB12
        return false;
    if (after == GL) // LB12a
        return is(before, {HY, BA});
    if (before == B2 && after == B2) // LB17
        return false;
    if (is(after, {HY, BA, IN}) || before == BB) // LB21, LB22
        return false;
    if ((before == AL && is(after, {AL, NU, PR, PO, OP})) || (before == NU && is(after, {AL, NU, PR, PO, OP})))
        return false;                                // LB23, LB24, LB25, LB28, LB30
    if (is(before, {PR, PO}) && is(after, {AL, NU})) // LB24, LB25
        return false;
    if ((before == HY && after == NU) || (before == IS && after == AL) || (before == CP && is(after, {AL, NU})))
        return false; // LB25, LB29, LB30
    return true;
}

constexpr std::size_t Classes = static_cast<std::size_t>(TClass::Count);
constexpr std::array<std::array<bool, Classes>, Classes> Pairs = [] {
    std::array<std::array<bool, Classes>, Classes> table{};
    for (std::size_t a = 0; a < Classes; ++a)
        for (std::size_t b = 0; b < Classes; ++b)
            table[a][b] = BreaksBetween(static_cast<TClass>(a), static_cast<TClass>(b));
    return table;
}();

// Qt keeps a number whole by following its parts, blanks aside: once a
// number ends, no break is left inside it but after its blanks.  The first
// character of the text and of each line is not followed.
enum class TStep { Drop, Start, Go, End };

constexpr TStep StepOf(TPart last, TPart next)
{
    using enum TPart;
    switch (last) {
    case None: return next == Prefix || next == Opening || next == Digit ? TStep::Start : TStep::Drop;
    case Prefix: return next == Prefix ? TStep::Start : next == Opening || next == Digit ? TStep::Go : TStep::Drop;
    case Opening: return next == Prefix || next == Opening ? TStep::Start : next == Digit ? TStep::Go : TStep::Drop;
    case Digit:
    case Infix: return next == Digit || next == Infix || next == Closing ? TStep::Go : TStep::End;
    case Closing: return next == Prefix ? TStep::Go : TStep::End;
    }
    return TStep::Drop;
}

} // namespace

std::vector<bool> LineStarts(std::string_view text)
{
    std::vector<bool> starts(text.size(), false);
    // Whether a line may begin at `i` whatever the rules: the layout's own
    // breaks.
    const auto forced = [&](std::size_t i) { return text[i - 1] == '\n' || IsLayoutBlank(text[i - 1]); };
    TClass before = TClass::AL; // the last character but blanks and controls that go with it
    bool lineBegins = true;     // no character yet on this line of the text
    bool afterBlank = false;
    TPart numberLast = TPart::None;
    std::size_t numberStart = 0;
    // After a letter, outside a number: a letter, the most of any text,
    // changes nothing then.
    bool afterLetter = false;
    const auto keepNumber = [&](std::size_t end) {
        for (std::size_t j = numberStart + 1; j < end; ++j)
            if (!forced(j))
                starts[j] = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const TCharacter& c = CharacterOf(text[i]);
        if (c.Letter && afterLetter)
            continue;
        if (text[i] == '\n') {
            lineBegins = true;
            afterBlank = afterLetter = false;
            continue;
        }
        if (c.Class == TClass::Blank) {
            if (lineBegins)
                before = TClass::AL;
            lineBegins = afterLetter = false;
            afterBlank = true;
            continue;
        }
        if (lineBegins) {
            starts[i] = i > 0;
            before = c.Class == TClass::CM ? TClass::AL : c.Class;
            lineBegins = false;
            afterLetter = before == TClass::AL && numberLast == TPart::None;
            continue;
        }
        TClass cls = c.Class;
        TPart part = c.Part;
        if (cls == TClass::CM) {
            if (!afterBlank)
                continue;
            cls = TClass::AL; // a control after a blank stands alone
            part = TPart::None;
        }
        switch (StepOf(numberLast, part)) {
        case TStep::End: keepNumber(i); [[fallthrough]];
        case TStep::Drop: numberLast = TPart::None; break;
        case TStep::Start: numberStart = i; [[fallthrough]];
        case TStep::Go: numberLast = part; break;
        }
        if (afterBlank || Pairs[static_cast<std::size_t>(before)][static_cast<std::size_t>(cls)])
            starts[i] = true;
        before = cls;
        afterBlank = false;
        afterLetter = cls == TClass::AL && numberLast == TPart::None;
    }
    if (StepOf(numberLast, TPart::None) == TStep::End)
        keepNumber(text.size());
    return starts;
}
