// fuzz_effectlist: reading an effect list and expanding its templates.
//
// Input layout:
//   byte 0              h: chunk-size count h % 16, dice-byte count h / 16
//   next h % 16 bytes   chunk sizes (0 to 255), used in turn, over and over
//   next h / 16 bytes   dice bytes: every draw answers from the next two
//   the rest            the file
// Missing bytes shorten the parts from the back; no chunk sizes means the
// file arrives in one piece, no dice bytes means every draw answers 0.
//
// Checks:
//   - fed in chunks as LoadSurgeList feeds it, the reader gives the same list
//     as ParseEffectList on the whole file, and the lines that a plain split
//     of the file predicts (line ends CR, LF, CR LF; the first Ctrl-Z ends
//     the file; characters 6 to 260 of each line kept);
//   - no template is longer than 255 bytes or holds CR, LF or Ctrl-Z, and
//     there are as many templates as line ends, or one more;
//   - expanding a template (RollTemplateEffect, dice from the input): see
//     CheckExpansion.

#include "effectlist.h"
#include "expansion.h"
#include "letters.h"
#include "picks.h"
#include "rollcontext.h"
#include "sheet.h"
#include "words.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char CR = 13, LF = 10, CtrlZ = 26;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_effectlist: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what)
{
    if (!ok)
        Fail(what);
}

// Draws answered from the dice bytes; records what was asked.
class TByteDice : public TDiceScript {
public:
    explicit TByteDice(std::string_view bytes) : Bytes(bytes) {}

    std::int32_t Roll(std::int32_t n) override { return Answer(n, true); }
    std::int32_t PlatformRandom(std::int32_t n) override { return Answer(n, false); }

    struct TAsked {
        std::int32_t n, value;
        bool roll;
    };
    std::vector<TAsked> Asked;

private:
    std::int32_t Answer(std::int32_t n, bool roll)
    {
        Check(n >= 1, "a draw with a bound below 1");
        std::uint32_t raw = 0;
        if (!Bytes.empty()) {
            raw = static_cast<unsigned char>(Bytes[Next % Bytes.size()]) |
                  static_cast<unsigned char>(Bytes[(Next + 1) % Bytes.size()]) << 8;
            Next += 2;
        }
        const auto value = static_cast<std::int32_t>(raw % static_cast<std::uint32_t>(n));
        Asked.push_back({n, value, roll});
        return value;
    }

    std::string_view Bytes;
    std::size_t Next = 0;
};

// Every text a draw can put into a template: "target", and the beings and
// objects, found by asking the pickers for every answer up to a bound well
// past the size of their tables.
std::vector<std::string> InsertableWords()
{
    class TFixed : public TDiceScript {
    public:
        std::int32_t Roll(std::int32_t n) override { return V % n; }
        std::int32_t PlatformRandom(std::int32_t n) override { return V % n; }
        std::int32_t V = 0;
    } fixed;
    std::vector<std::string> words{"target"};
    TRollContext dice;
    dice.SetDiceScript(&fixed);
    for (fixed.V = 0; fixed.V < 1024; ++fixed.V)
        for (const bool plural : {false, true}) {
            words.emplace_back(PickBeing(dice, plural));
            words.emplace_back(PickObject(dice, plural));
        }
    return words;
}

std::string Lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}

bool Contains(std::string_view text, std::string_view what)
{
    return text.find(what) != std::string_view::npos;
}

std::size_t Count(std::string_view text, char c)
{
    std::size_t n = 0;
    for (const char x : text)
        n += x == c;
    return n;
}

// The lines a plain split predicts.
std::vector<std::string> SplitLines(std::string_view file)
{
    file = file.substr(0, file.find(CtrlZ));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] != CR && file[i] != LF)
            continue;
        const std::string_view line = file.substr(start, i - start);
        lines.emplace_back(line.substr(std::min<std::size_t>(line.size(), 5), 255));
        if (file[i] == CR && i + 1 < file.size() && file[i + 1] == LF)
            ++i;
        start = i + 1;
    }
    if (start < file.size()) {
        const std::string_view line = file.substr(start);
        lines.emplace_back(line.substr(std::min<std::size_t>(line.size(), 5), 255));
    }
    return lines;
}

std::size_t LineEnds(std::string_view file)
{
    file = file.substr(0, file.find(CtrlZ));
    std::size_t ends = 0;
    for (std::size_t i = 0; i < file.size(); ++i)
        if (file[i] == LF ? i == 0 || file[i - 1] != CR : file[i] == CR)
            ++ends;
    return ends;
}

// Feeds the file as LoadSurgeList does, in chunks of the given sizes.
TEffectList ReadInChunks(std::string_view file, std::string_view sizes)
{
    TEffectList list;
    TEffectListReader reader(list, nullptr, ListEncodingOf(file));
    const std::size_t endAt = file.find(CtrlZ);
    std::size_t at = 0, turn = 0, sinceProgress = 0;
    bool more = true;
    while (more && at < file.size()) {
        std::size_t size = file.size() - at;
        if (!sizes.empty() && sinceProgress < sizes.size())
            size = std::min<std::size_t>(size, static_cast<unsigned char>(sizes[turn++ % sizes.size()]));
        sinceProgress = size ? 0 : sinceProgress + 1; // a round of zero sizes: the rest in one piece
        const std::string_view chunk = file.substr(at, size);
        more = reader.Feed(chunk);
        at += size;
        const bool endSeen = endAt != std::string_view::npos && endAt < at;
        Check(more == !endSeen, "Feed must answer false exactly once the Ctrl-Z has been fed");
    }
    if (more) {
        Check(reader.Feed({}), "an empty chunk before the end is not the end");
        reader.Finish();
    } else {
        // Past the end nothing more is taken, whatever follows.
        const std::size_t before = list.size();
        Check(!reader.Feed("tail line\r\nmore"), "Feed after the end must answer false");
        reader.Finish();
        Check(list.size() == before, "bytes after the end made templates");
    }
    return list;
}

// Expanding the template at the first draw's answer.  The insertions
// ("target", beings, objects) hold no "%" and none of them is a piece of a
// placeholder name other than "target" itself (Initialize checks that), so:
//   - the Target line is "See effect." exactly when the template holds
//     neither "%target%" nor "%caster%" in lower case, and is left alone
//     otherwise;
//   - a template without "%" comes back unchanged;
//   - every "%" in the result is one of the template's, and a replacement
//     takes two away;
//   - no "%caster%" or "%objects%" is left in any letter case: an occurrence
//     that survives a left-to-right pass has to straddle one of the pass's
//     insertions, and with the words above none can;
//   - a "%target%" may be left, but only as "%" + an inserted "target" +
//     "%" from a template such as "%%caster%%": so only in lower case, and
//     only from a template with a placeholder and at least four "%".
void CheckExpansion(const TEffectList& list, std::string_view diceBytes)
{
    static const std::string Untouched = "untouched target line";
    SurgeSheet sheet;
    sheet.Target = Untouched;
    TByteDice bytes(diceBytes);
    TRollContext dice;
    dice.SetDiceScript(&bytes);
    std::string result;
    RollTemplateEffect(dice, sheet, list, result);

    Check(!bytes.Asked.empty() && bytes.Asked[0].roll && bytes.Asked[0].n == static_cast<std::int32_t>(list.size()),
          "the template is not picked by Roll(list size)");
    const std::string t(list[static_cast<std::size_t>(bytes.Asked[0].value)]);
    const std::string lowerT = Lowered(t), lowerResult = Lowered(result);

    const bool named = Contains(t, "%target%") || Contains(t, "%caster%");
    Check(sheet.Target == (named ? Untouched : std::string("See effect.")), "wrong Target line");

    if (!Contains(t, "%"))
        Check(result == t, "a template without placeholders changed");
    const std::size_t percentT = Count(t, '%'), percentResult = Count(result, '%');
    Check(percentResult <= percentT && (percentT - percentResult) % 2 == 0, "the \"%\" do not add up");
    Check(!Contains(result, std::string_view("\r")) && !Contains(result, std::string_view("\n")),
          "a line end in the effect");

    Check(!Contains(lowerResult, "%caster%"), "a %caster% is left");
    Check(!Contains(lowerResult, "%objects%"), "an %objects% is left");
    for (std::size_t at = lowerResult.find("%target%"); at != std::string::npos;
         at = lowerResult.find("%target%", at + 1)) {
        Check(result.compare(at, 8, "%target%") == 0, "a %target% in capitals is left");
        Check(percentT >= 4 && (Contains(lowerT, "%target%") || Contains(lowerT, "%caster%")),
              "a %target% is left that no insertion can explain");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reasoning in CheckExpansion rests on these; if the word tables ever
    // break them, the checks need rethinking, not the tables.
    for (const std::string& word : InsertableWords()) {
        const std::string lower = Lowered(word);
        Check(!word.empty(), "an empty insertion");
        Check(!Contains(word, "%"), "an insertion holds a %");
        Check(word == "target" ||
                  (!Contains("target", lower) && !Contains("caster", lower) && !Contains("objects", lower)),
              "an insertion is a piece of a placeholder name");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view rest = input;
    std::size_t sizeCount = 0, diceCount = 0;
    if (!rest.empty()) {
        const auto h = static_cast<unsigned char>(rest[0]);
        sizeCount = h % 16;
        diceCount = h / 16;
        rest.remove_prefix(1);
    }
    const std::string_view sizes = rest.substr(0, sizeCount);
    rest.remove_prefix(sizes.size());
    const std::string_view diceBytes = rest.substr(0, diceCount);
    rest.remove_prefix(diceBytes.size());
    const std::string_view file = rest;

    const TEffectList whole = ParseEffectList(file);
    Check(ReadInChunks(file, sizes) == whole, "chunked reading differs from reading the whole file");
    // Read as UTF-8, each character is its Windows-1252 byte before the lines
    // are split, and the byte order mark is no character.
    std::string converted;
    std::string_view lines = file;
    if (ListEncodingOf(file) == TListEncoding::Utf8) {
        converted = Utf8ToWindows1252(file.starts_with(Utf8ByteOrderMark) ? file.substr(3) : file);
        lines = converted;
    }
    Check(std::ranges::equal(whole, SplitLines(lines)), "the templates are not the lines of the file");

    const std::size_t ends = LineEnds(lines);
    Check(whole.size() == ends || whole.size() == ends + 1, "more templates than line ends + 1, or fewer than ends");
    for (const std::string_view t : whole) {
        Check(t.size() <= TEffectListReader::Kept, "a template longer than 255 bytes");
        Check(t.find_first_of(std::string_view("\r\n\x1a", 3)) == std::string::npos,
              "a template holds CR, LF or Ctrl-Z");
    }

    if (!whole.empty())
        CheckExpansion(whole, diceBytes);
    return 0;
}
