// Foundry VTT roll tables in JSON: read as a table of ranges, and written
// from an import.
#include "importrows.h"
#include "importtext.h"

#include "effectlist.h"
#include "textencoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace tableimport {

namespace {

// A JSON value, as much of it as a roll table needs.
struct TJson {
    // A Bool value keeps only its kind: "true" and "false" both read as TKind::Bool with nothing
    // else stored, and "null" leaves the default Null.
    enum class TKind { Null, Bool, Number, String, Array, Object };
    TKind Kind = TKind::Null;
    double Number = 0;
    std::string String;
    std::vector<TJson> Items;      // of an array, or the values of an object's members
    std::vector<std::string> Keys; // of an object's members, one an item
    std::size_t Offset = 0;        // where it begins in the text

    // A linear search by key, so with duplicate keys the first member of that name wins; any kind
    // but an object has no members and gives null.
    const TJson* Member(std::string_view name) const
    {
        if (Kind != TKind::Object)
            return nullptr;
        for (std::size_t k = 0; k < Keys.size(); ++k)
            if (Keys[k] == name)
                return &Items[k];
        return nullptr;
    }
};

// RFC 8259 JSON of valid UTF-8, nested at most MaxDepth deep.
class TJsonReader {
public:
    // Holds only a view, so the text must outlive the reader; At and Values start at zero and are
    // never reset, so each reader reads one value.
    explicit TJsonReader(std::string_view text) : Text(text) {}

    // The one value the text holds, blanks around it; none when it holds
    // no JSON.
    std::optional<TJson> Read()
    {
        TJson value;
        Blanks();
        if (!Value(value, 0))
            return std::nullopt;
        Blanks();
        // Anything but blanks after the one value makes the whole text no JSON, rather than a
        // value with a tail.
        if (At != Text.size())
            return std::nullopt;
        return value;
    }

private:
    // Value refuses a depth above 32, so depths 0 to 32 pass: 33 levels of nesting, the outermost
    // included.
    static constexpr int MaxDepth = 32;
    // 262144 values in all, counted across the whole read and not per container.
    static constexpr std::size_t MaxValues = 1u << 18;

    // Only JSON's four blanks, not the wider set that SkipBlanks may take.
    void Blanks()
    {
        while (At < Text.size() && (Text[At] == ' ' || Text[At] == '\t' || Text[At] == '\n' || Text[At] == '\r'))
            ++At;
    }
    // Matches the word alone, so "trueX" passes here and fails later, at the comma check in Items
    // or at the end check in Read.
    bool Literal(std::string_view word)
    {
        if (Text.substr(At, word.size()) != word)
            return false;
        At += word.size();
        return true;
    }
    bool Value(TJson& value, int depth)
    {
        // A roll table holds a few values a result: a text of millions of
        // them is no roll table, and is not held as one.
        if (At >= Text.size() || depth > MaxDepth || ++Values > MaxValues)
            return false;
        // Kept for ParseFoundry, which turns it into the line of each result.
        value.Offset = At;
        switch (Text[At]) {
        case '{': return Object(value, depth);
        case '[': return Array(value, depth);
        case '"': value.Kind = TJson::TKind::String; return String(value.String);
        case 't': value.Kind = TJson::TKind::Bool; return Literal("true");
        case 'f': value.Kind = TJson::TKind::Bool; return Literal("false");
        case 'n': return Literal("null");
        // Any other first character goes to Number, which fails unless it is '-' or a digit, so an
        // unknown character ends the read.
        default: value.Kind = TJson::TKind::Number; return Number(value.Number);
        }
    }
    // An object's members or an array's items, up to `close`: each read
    // by `item`, with a comma between them.
    template <class Item>
    bool Items(char close, Item&& item)
    {
        // Steps past the opening bracket that Value saw.
        ++At;
        Blanks();
        if (At < Text.size() && Text[At] == close) {
            ++At;
            return true;
        }
        for (;;) {
            Blanks();
            if (!item())
                return false;
            Blanks();
            if (At >= Text.size())
                return false;
            if (Text[At] == close) {
                ++At;
                return true;
            }
            // After a comma the loop asks for another item, so a trailing comma fails: an object's
            // item needs a quote, and an array's ']' fails in Number.
            if (Text[At++] != ',')
                return false;
        }
    }
    bool Object(TJson& value, int depth)
    {
        value.Kind = TJson::TKind::Object;
        return Items('}', [&] {
            std::string key;
            if (At >= Text.size() || Text[At] != '"' || !String(key))
                return false;
            Blanks();
            if (At >= Text.size() || Text[At++] != ':')
                return false;
            Blanks();
            // Keys and Items grow in step, so Keys[k] names Items[k]; duplicate keys are all kept.
            value.Keys.push_back(std::move(key));
            value.Items.emplace_back();
            return Value(value.Items.back(), depth + 1);
        });
    }
    bool Array(TJson& value, int depth)
    {
        value.Kind = TJson::TKind::Array;
        return Items(']', [&] {
            value.Items.emplace_back();
            return Value(value.Items.back(), depth + 1);
        });
    }
    // Exactly four hex digits, either case, must be consumed, or the escape fails.
    bool Hex4(unsigned& v)
    {
        if (At + 4 > Text.size())
            return false;
        const auto [end, error] = std::from_chars(Text.data() + At, Text.data() + At + 4, v, 16);
        if (error != std::errc() || end != Text.data() + At + 4)
            return false;
        At += 4;
        return true;
    }
    // Bytes other than escapes are copied unchanged and not checked as UTF-8; raw control
    // characters below 0x20 fail, as JSON requires them escaped.
    bool String(std::string& out)
    {
        ++At; // the opening quote
        while (At < Text.size()) {
            const char c = Text[At++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (At >= Text.size())
                return false;
            const char e = Text[At++];
            switch (e) {
            case '"':
            case '\\':
            case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned v = 0;
                if (!Hex4(v))
                    return false;
                char32_t c32 = v;
                if (v >= 0xD800 && v < 0xDC00) {
                    unsigned low = 0;
                    if (Text.substr(At, 2) == "\\u" && (At += 2, Hex4(low)) && low >= 0xDC00 && low < 0xE000)
                        c32 = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
                    else
                        c32 = TUtf8Decoder::Replacement;
                } else if (v >= 0xDC00 && v < 0xE000) {
                    // A low surrogate on its own also becomes the replacement character.
                    c32 = TUtf8Decoder::Replacement;
                }
                AppendUtf8(out, c32);
                break;
            }
            default: return false;
            }
        }
        return false;
    }
    // -? int frac? exp?, read by hand: whole numbers exactly, the others
    // near enough (a roll table's numbers are whole), in any locale.
    bool Number(double& n)
    {
        // Digits accumulate into a double: "1.5e2" reads 1, adds 5 × 0.1, then multiplies by 10²
        // to give 150.
        const bool negative = At < Text.size() && Text[At] == '-';
        At += negative ? 1 : 0;
        const auto digit = [this] { return At < Text.size() && Text[At] >= '0' && Text[At] <= '9'; };
        if (!digit())
            return false;
        n = 0;
        // A leading zero takes no more digits, so "012" stops after the 0 and the '1' then fails
        // the caller's comma or end check.
        if (Text[At] == '0')
            ++At;
        else
            for (; digit(); ++At)
                n = n * 10 + (Text[At] - '0');
        if (At < Text.size() && Text[At] == '.') {
            ++At;
            if (!digit())
                return false;
            for (double scale = 0.1; digit(); ++At, scale /= 10)
                n += (Text[At] - '0') * scale;
        }
        if (At < Text.size() && (Text[At] == 'e' || Text[At] == 'E')) {
            ++At;
            const bool down = At < Text.size() && Text[At] == '-';
            At += At < Text.size() && (Text[At] == '-' || Text[At] == '+') ? 1 : 0;
            if (!digit())
                return false;
            int exponent = 0;
            for (; digit(); ++At)
                exponent = std::min(exponent * 10 + (Text[At] - '0'), 400);
            n *= std::pow(10.0, down ? -exponent : exponent);
        }
        n = negative ? -n : n;
        return true;
    }

    std::string_view Text;
    // At is the read position; Values counts every value begun, for MaxValues.
    std::size_t At = 0, Values = 0;
};

// A whole number of the die, when `value` is one.
std::optional<unsigned> DieNumber(const TJson* value)
{
    // Null, non-numbers, negatives, fractions and anything above 100000 give none; NaN fails the
    // floor test and infinity the upper bound.
    if (!value || value->Kind != TJson::TKind::Number || value->Number < 0 || value->Number > 100000 ||
        value->Number != std::floor(value->Number))
        return std::nullopt;
    return static_cast<unsigned>(value->Number);
}

// The text of a result as it shows: its HTML tags dropped (a break, a
// paragraph a blank), its entities read, an "@UUID[...]{label}" link as its
// label.
std::string ShownText(std::string_view html)
{
    // Reads left to right, appending to out as each character, tag, entity or link is settled.
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<') {
            // A '<' with no '>' after it is kept as text.
            const std::size_t close = html.find('>', i);
            if (close == std::string_view::npos) {
                out += c;
                ++i;
                continue;
            }
            // Every tag, whatever its name, becomes one space.
            out += ' ';
            i = close + 1;
        } else if (c == '&') {
            // "&nbsp;" becomes U+00A0 in UTF-8, not a plain space.
            static constexpr std::pair<std::string_view, std::string_view> Entities[] = {
                {"&amp;", "&"}, {"&lt;", "<"},   {"&gt;", ">"},        {"&quot;", "\""},
                {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", "\u00A0"},
            };
            bool known = false;
            for (const auto& [entity, character] : Entities)
                if (html.substr(i, entity.size()) == entity) {
                    out += character;
                    i += entity.size();
                    known = true;
                    break;
                }
            // "&#64;", "&#x40;"
            const std::size_t semi = known ? i : html.find(';', i);
            // A numeric reference of at most ten characters with something after the '#': for
            // "&#x40;" the semicolon is five past the '&', the digits "40" start three past it and
            // read as hex.
            if (!known && semi != std::string_view::npos && semi - i <= 9 && i + 2 < semi && html[i + 1] == '#') {
                const bool hex = html[i + 2] == 'x' || html[i + 2] == 'X';
                unsigned v = 0;
                const char* from = html.data() + i + (hex ? 3 : 2);
                const auto [end, error] = std::from_chars(from, html.data() + semi, v, hex ? 16 : 10);
                // Zero, surrogates and code points past U+10FFFF stay as written.
                if (error == std::errc() && end == html.data() + semi && v > 0 && v <= 0x10FFFF &&
                    !(v >= 0xD800 && v < 0xE000)) {
                    AppendUtf8(out, v);
                    i = semi + 1;
                    known = true;
                }
            }
            // An '&' that no rule reads is kept as is and scanning goes on after it.
            if (!known) {
                out += c;
                ++i;
            }
        } else if (c == '@' && i + 1 < html.size() && html[i + 1] >= 'A' && html[i + 1] <= 'Z') {
            // "@UUID[Compendium.x.y]{Fireball}": the label, or the link as written.
            const std::size_t open = html.find('[', i);
            // The '[' may be anywhere after the '@', but the '{' must follow the ']' at once.
            const std::size_t shut = open == std::string_view::npos ? open : html.find(']', open);
            if (shut != std::string_view::npos && shut + 1 < html.size() && html[shut + 1] == '{') {
                const std::size_t end = html.find('}', shut);
                if (end != std::string_view::npos) {
                    out.append(html.substr(shut + 2, end - shut - 2));
                    i = end + 1;
                    continue;
                }
            }
            // Without a label the '@' is kept and scanning resumes after it, so the link stays as
            // written.
            out += c;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Whether a value looks like a result of a roll table.
bool IsResult(const TJson& value)
{
    // Any one of the three members is enough.
    return value.Member("text") || value.Member("range") || value.Member("description");
}

} // namespace

// Returns false when the text is no JSON or holds no results; once results are found it returns
// true, even if every one is reported as unread.
bool ParseFoundry(std::string_view text, TRowSink& sink, std::string& leftOut)
{
    // A quick test before the full read: JSON that is not an object or array is never a roll table
    // here.
    std::size_t first = 0;
    SkipBlanks(text, first);
    if (first == text.size() || (text[first] != '{' && text[first] != '['))
        return false;
    const std::optional<TJson> json = TJsonReader(text).Read();
    if (!json)
        return false;
    // One table, an array of tables (the first is read), or an array of
    // results.
    const TJson* table = nullptr;
    const std::vector<TJson>* results = nullptr;
    std::size_t others = 0;
    // An object is taken as the table itself, whatever else it holds.
    if (json->Kind == TJson::TKind::Object) {
        table = &*json;
    } else if (!json->Items.empty() && json->Items[0].Member("results")) {
        table = &json->Items[0];
        others = json->Items.size() - 1;
    } else if (!json->Items.empty() && IsResult(json->Items[0])) {
        // A JSON string or number has no items, so results stays null and the text is refused.
        results = &json->Items;
    }
    if (table) {
        const TJson* found = table->Member("results");
        if (!found || found->Kind != TJson::TKind::Array)
            return false;
        results = &found->Items;
        // The die is named from the formula only when it is a string; sink.Die then holds whatever
        // NamedDie makes of it.
        if (const TJson* formula = table->Member("formula"); formula && formula->Kind == TJson::TKind::String)
            sink.Die = NamedDie(formula->String);
    }
    if (!results)
        return false;
    // The form is set only once there are results to give.
    sink.Form = TTableForm::Foundry;
    if (others > 0)
        leftOut = others == 1 ? "the roll table after the first is left out"
                              : "the " + std::to_string(others) + " roll tables after the first are left out";

    // Lines, as the notes name them: where each result begins.
    std::size_t line = 1, counted = 0;
    // Counts line ends once, from where the last call stopped, so offsets must rise, as the
    // results' do in text order; CR LF counts once and a lone CR counts as one.
    const auto lineOf = [&](std::size_t offset) {
        for (; counted < offset && counted < text.size(); ++counted)
            if (text[counted] == '\n' ||
                (text[counted] == '\r' && (counted + 1 >= text.size() || text[counted + 1] != '\n')))
                ++line;
        return line;
    };
    // Ranges from weights follow the highest end so far: weights 2 and 3 after nothing give 1–2
    // and 3–5; after a range of 1–10, a weight of 2 gives 11–12.
    unsigned next = 1; // where a range from a weight begins
    std::string shown;
    for (const TJson& result : *results) {
        const std::size_t at = lineOf(result.Offset);
        if (result.Kind != TJson::TKind::Object) {
            sink.Unread(at, "not a result of the roll table");
            continue;
        }
        std::optional<TRange> range;
        // A range that is not an array of two die numbers is ignored and the weight is tried
        // instead.
        if (const TJson* r = result.Member("range"); r && r->Kind == TJson::TKind::Array && r->Items.size() == 2) {
            const auto lo = DieNumber(&r->Items[0]), hi = DieNumber(&r->Items[1]);
            // Backwards is reported only when both ends are die numbers.
            if (lo && hi && *lo > *hi) {
                sink.Unread(at, "the range runs backwards");
                continue;
            }
            if (lo && hi)
                range = TRange{*lo, *hi};
        }
        if (!range) {
            // No range: its weight, after the ranges so far.
            const TJson* w = result.Member("weight");
            // A missing weight counts as 1; a weight present but not a whole die number makes the
            // result unread.
            const std::optional<unsigned> weight = w ? DieNumber(w) : std::optional<unsigned>(1);
            // A weight of zero, or a range ending past 100000, is refused.
            if (!weight || *weight == 0 || next + *weight - 1 > 100000) {
                sink.Unread(at, "neither a range nor a weight of the die");
                continue;
            }
            range = TRange{next, next + *weight - 1};
        }
        // The max keeps an explicit range below the others from moving next back.
        next = std::max(next, range->Hi + 1);
        // The type: text ("text", 0 before), or a link to a document or a
        // compendium entry ("document", "compendium", 1, 2), left out.
        const TJson* type = result.Member("type");
        const bool link = type && ((type->Kind == TJson::TKind::String && type->String != "text") ||
                                   (type->Kind == TJson::TKind::Number && type->Number != 0));
        if (link) {
            // A link is still a row, with its range kept so the table has no gap, but with no
            // text.
            sink.Row({at, range, {}, false, true, "a link to a document or a compendium entry, not an effect text"});
            continue;
        }
        // The text, if a non-empty string, else the description, else the name; an empty
        // description is still taken.
        const TJson* body = result.Member("text");
        if (!body || body->Kind != TJson::TKind::String || body->String.empty())
            body = result.Member("description");
        if (!body || body->Kind != TJson::TKind::String)
            body = result.Member("name");
        // A result with none of them gives a row of empty text.
        shown = body && body->Kind == TJson::TKind::String ? ShownText(body->String) : std::string();
        sink.Row({at, range, shown, false, false});
    }
    return true;
}

} // namespace tableimport

namespace {

void AppendJsonString(std::string& out, std::string_view utf8)
{
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static constexpr char Hex[] = "0123456789abcdef";
                out += "\\u00";
                out += Hex[(c >> 4) & 0xF];
                out += Hex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace

// Writes each written row as a text result, its text taken from the list's lines, which end in CR
// LF.
std::string FoundryRollTable(const TTableImport& import, std::string_view name)
{
    std::string_view list = import.List;
    // The byte order mark is left out when the list was written as UTF-8.
    if (import.WrittenUtf8)
        list.remove_prefix(Utf8ByteOrderMark.size());
    // With a die its sides span Lowest to Highest, e.g. 0 to 99 gives 100 sides and "1d100-1"
    // rolls 0 to 99; without one each row gets one side.
    const unsigned sides = import.HasDie() ? import.Highest - import.Lowest + 1 : static_cast<unsigned>(import.Rows);
    std::string formula = "1d" + std::to_string(sides);
    if (import.HasDie() && import.Lowest == 0)
        formula += "-1";
    std::string json = "{\n  \"name\": ";
    AppendJsonString(json, name);
    json += ",\n  \"formula\": ";
    AppendJsonString(json, formula);
    json += ",\n  \"replacement\": true,\n  \"displayRoll\": true,\n  \"results\": [";
    std::size_t at = 0;
    for (std::size_t k = 0; k < import.Written.size(); ++k) {
        const TWrittenRow& row = import.Written[k];
        // The row's template, from its first line: each copy holds the same.
        const std::size_t end = list.find("\r\n", at);
        // When the line has no CR LF, end is npos and the template runs to the end of the list.
        const std::string_view templ =
            list.substr(at + TEffectListReader::Skipped, end - at - TEffectListReader::Skipped);
        // Steps past all of the row's copies, so the next row's template is read from the line
        // after them.
        for (std::size_t copy = 0; copy < row.Copies; ++copy)
            at = list.find("\r\n", at) + 2;
        // As the window shows it ("&&" is one "&"), then as Foundry's HTML.
        const std::string utf8 = import.WrittenUtf8 ? std::string(templ) : Windows1252ToUtf8(templ);
        std::string html;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const char c = utf8[i];
            if (c == '&') {
                // A doubled "&&" collapses to one, and every '&' left is written as "&amp;".
                i += i + 1 < utf8.size() && utf8[i + 1] == '&' ? 1 : 0;
                html += "&amp;";
            } else if (c == '<') {
                html += "&lt;";
            } else if (c == '>') {
                html += "&gt;";
            } else if (c == '@') { // "@UUID[...]" would be a link
                // ShownText reads "&#64;" back as '@' without taking what follows as a link.
                html += "&#64;";
            } else {
                html += c;
            }
        }
        // Without a die, rows are numbered 1, 2, 3 in order, one side each.
        const unsigned lo = import.HasDie() ? row.Lo : static_cast<unsigned>(k + 1);
        const unsigned hi = import.HasDie() ? row.Hi : lo;
        json += k == 0 ? "\n    " : ",\n    ";
        json += "{\"type\": \"text\", \"text\": ";
        AppendJsonString(json, html);
        // The weight is the width of the range, so a table read back by weight alone still gives
        // the same ranges.
        json += ", \"range\": [" + std::to_string(lo) + ", " + std::to_string(hi) +
                "], \"weight\": " + std::to_string(hi - lo + 1) + ", \"drawn\": false}";
    }
    json += "\n  ]\n}\n";
    return json;
}
