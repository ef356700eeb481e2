/*
 * Keeps the house rules in one table of letter, member flag and name, which formatting, parsing
 * and the description all walk in its order. The no-repeats record is a bit set over effect
 * numbers: MissingIn and NthMissing count and pick unshown effects in a range by popcount over
 * 64-bit words, and Show empties the set once the pool is full.
 */
#include "rules.h"

#include "templatelist.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace {

struct TRuleName {
    char Letter;
    // A pointer to member, so one loop can read or set any rule on a TRules.
    bool TRules::*Flag;
    const char* Name;
};

// In the order the reference writes them and the display names them.
constexpr TRuleName RuleNames[] = {
    {'l', &TRules::OnlyMyList, "only my list"},
    {'n', &TRules::NoRepeats, "no repeats"},
    {'d', &TRules::RollDice, "dice rolled"},
};

TRulesParse Refuse(std::string error)
{
    return {std::nullopt, std::move(error)};
}

std::string KnownRules()
{
    std::string known;
    for (const TRuleName& rule : RuleNames) {
        if (!known.empty())
            known += &rule == std::end(RuleNames) - 1 ? " and " : ", ";
        known += rule.Letter;
        known += " (";
        known += rule.Name;
        known += ')';
    }
    return known;
}

} // namespace

std::string FormatRules(const TRules& rules)
{
    if (!rules.Any())
        return {};
    std::string text = "r";
    // Letters follow the table, not the input: "rdl" parses to rules that format as "rld".
    for (const TRuleName& rule : RuleNames)
        if (rules.*rule.Flag)
            text += rule.Letter;
    return text;
}

TRulesParse ParseRules(std::string_view text)
{
    if (text.empty() || (text.front() != 'r' && text.front() != 'R'))
        return Refuse("the rules must begin with r");
    if (text.size() == 1)
        return Refuse("the rules name no rule after their r: this version knows " + KnownRules());
    TRules rules;
    for (const char c : text.substr(1)) {
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        const auto known = std::find_if(std::begin(RuleNames), std::end(RuleNames),
                                        [lower](const TRuleName& rule) { return rule.Letter == lower; });
        if (known == std::end(RuleNames)) {
            const auto u = static_cast<unsigned char>(c);
            // Printable ASCII is quoted; any other byte is given by number, a tab as "byte 9".
            const std::string shown = u >= 0x20 && u < 0x7F ? std::string("'") + c + "'" : "byte " + std::to_string(u);
            return Refuse("unknown rule " + shown + ": this version knows " + KnownRules() +
                          "; a run is never replayed without a rule it was made with");
        }
        // A second use of a letter, as in "rnn" or "rnN", is refused rather than ignored.
        if (rules.*known->Flag)
            return Refuse(std::string("the rule ") + known->Letter + " (" + known->Name + ") is written twice");
        rules.*known->Flag = true;
    }
    return {rules, {}};
}

std::string DescribeRules(const TRules& rules)
{
    if (!rules.Any())
        return {};
    std::string text = "House rules: ";
    bool first = true;
    for (const TRuleName& rule : RuleNames) {
        if (!(rules.*rule.Flag))
            continue;
        if (!first)
            text += ", ";
        text += rule.Name;
        first = false;
    }
    return text;
}

std::optional<std::string> RulesRefused(const TRules& rules, const TEffectList& list)
{
    if (rules.OnlyMyList && list.empty())
        return "the rule only my list needs an effect list with at least one template, and the list in use has none";
    return std::nullopt;
}

std::size_t EffectPool(const TRules& rules, const TEffectList& list)
{
    // Without only my list a list of 5 templates gives 22 + 5 = 27; with it, 5.
    return (rules.OnlyMyList ? 0 : BuiltInEffectCount) + list.size();
}

std::size_t TShownEffects::MissingIn(std::uint32_t first, std::uint32_t count) const
{
    std::size_t shown = 0;
    const std::size_t end = std::size_t{first} + count;
    // Words past the end of Bits hold no shown effect, so the loop stops there and the remainder
    // counts as missing.
    for (std::size_t i = first; i < end && i / 64 < Bits.size();) {
        // Each step takes the rest of the word or of the range: first 60, count 10 reads bits 60
        // to 63, then 0 to 5 of the next word.
        const std::size_t word = i / 64, bit = i % 64, take = std::min<std::size_t>(64 - bit, end - i);
        std::uint64_t bits = Bits[word] >> bit;
        if (take < 64)
            bits &= (std::uint64_t{1} << take) - 1;
        shown += static_cast<std::size_t>(std::popcount(bits));
        i += take;
    }
    return count - shown;
}

std::uint32_t TShownEffects::NthMissing(std::uint32_t first, std::uint32_t count, std::size_t k) const
{
    const std::size_t end = std::size_t{first} + count;
    for (std::size_t i = first; i < end;) {
        const std::size_t word = i / 64, bit = i % 64, take = std::min<std::size_t>(64 - bit, end - i);
        std::uint64_t missing = ~(word < Bits.size() ? Bits[word] : 0) >> bit;
        if (take < 64)
            missing &= (std::uint64_t{1} << take) - 1;
        const auto here = static_cast<std::size_t>(std::popcount(missing));
        if (k < here) {
            // Clearing the k lowest set bits leaves the wanted one lowest: 0b10110 with k 1
            // becomes 0b10100, so the effect is i + 2.
            for (; k > 0; --k)
                missing &= missing - 1; // drops the lowest
            return static_cast<std::uint32_t>(i + static_cast<std::size_t>(std::countr_zero(missing)));
        }
        k -= here;
        i += take;
    }
    return None; // k out of range: never asked
}

void TShownEffects::Show(std::uint32_t effect, std::size_t pool)
{
    // Showing an effect already marked changes nothing, so Set counts distinct effects.
    if (Has(effect))
        return;
    if (effect / 64 >= Bits.size())
        Bits.resize(effect / 64 + 1);
    Bits[effect / 64] |= std::uint64_t{1} << effect % 64;
    // With a pool of 27, the 27th distinct effect empties the set, the one just shown included.
    if (++Set >= pool)
        Clear();
}

void TShownEffects::Clear()
{
    // The memory stays: the next pool fills the same words.
    std::fill(Bits.begin(), Bits.end(), 0);
    Set = 0;
}
