// The house rules of a run: chosen as the run begins, kept in its reference,
// and followed by every surge of the run, a surge that a Dweomer check lets
// through included.  A run without rules rolls exactly as it always has.
//
// - Only my list: where the Effect roll falls on a built-in effect, the
//   surge takes a template from the list instead, at even odds as the list's
//   own draw picks one.  The Effect roll is drawn as ever.
// - No repeats: within a run no effect is shown twice until every effect that
//   can be drawn has been shown once; then the pool begins again.  An effect
//   is one built-in effect (3-4 and 18-19 are one each) or one template of
//   the list (by its place: the same line twice is two templates).  The
//   Effect roll is drawn again until it lands on an effect not yet shown, so
//   that the odds between those stay as they are; see RollEffect for the
//   bound on the draws.
// - Dice rolled: once the four lines are written, every dice expression in
//   them (NdM, dM, NdM+K, NdM-K; see RollDiceIn) is rolled, line by line in
//   the order Target, Duration, Effect, Special, after the sheet's own draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TEffectList;

struct TRules {
    bool OnlyMyList = false;
    bool NoRepeats = false;
    bool RollDice = false;

    bool Any() const { return OnlyMyList || NoRepeats || RollDice; }
    friend bool operator==(const TRules&, const TRules&) = default;
};

// The rules as a reference writes them: nothing without rules, else "r" and
// one letter a rule in the order l (only my list), n (no repeats), d (dice
// rolled): "rln", "rd".
std::string FormatRules(const TRules& rules);

struct TRulesParse {
    std::optional<TRules> Rules;
    std::string Error; // what is wrong, when Rules is empty
};

// Reads the rules that FormatRules writes: "r" and one letter or more, in
// either case and any order, each at most once.  A letter this version does
// not know is refused with a message that names it, so that no run is ever
// made without a rule its reference asks for.
TRulesParse ParseRules(std::string_view text);

// The rules' display names, for a history or a title: "House rules: only my
// list, no repeats", or an empty text without rules.
std::string DescribeRules(const TRules& rules);

// Why a run under these rules cannot be rolled on the list, or nothing when
// it can: only my list needs at least one template.
std::optional<std::string> RulesRefused(const TRules& rules, const TEffectList& list);

// The effects that a run under no repeats has shown since its pool last
// began again.  An effect is numbered by its row of the built-in effects,
// 0 to BuiltInEffectCount - 1, and template i of the list by
// BuiltInEffectCount + i.
class TShownEffects {
public:
    static constexpr std::uint32_t None = UINT32_MAX;

    bool Has(std::uint32_t effect) const
    {
        return effect / 64 < Bits.size() && (Bits[effect / 64] >> effect % 64 & 1) != 0;
    }
    // Effects [first, first + count) not yet shown.
    std::size_t MissingIn(std::uint32_t first, std::uint32_t count) const;
    // The one of them that is `k`-th (from 0) in order; k < MissingIn(...).
    std::uint32_t NthMissing(std::uint32_t first, std::uint32_t count, std::size_t k) const;

    // Marks an effect as shown, out of a pool of `pool`; once every effect of
    // the pool has been shown, the pool begins again with none shown.
    void Show(std::uint32_t effect, std::size_t pool);
    // The effects shown since the pool began again.
    std::size_t Count() const { return Set; }
    void Clear();

    // The effect that the last surge showed, or None: set by each surge
    // under no repeats, so that a history can keep one number a sheet.
    std::uint32_t Last = None;

private:
    std::vector<std::uint64_t> Bits;
    std::size_t Set = 0;
};

// The rules of a run and what they keep from one sheet to the next.  Like
// the dice, it belongs to the caller, who hands it to every command of the
// run.
struct TRunRules {
    TRules Rules;
    TShownEffects Shown; // no repeats

    TRunRules() = default;
    explicit TRunRules(const TRules& rules) : Rules(rules) {}
};

// The number of built-in effects: the rows of the Effect roll's 0 to 23.
inline constexpr std::uint32_t BuiltInEffectCount = 22;

// The effects that a surge under `rules` can show on the list: the pool of
// no repeats.
std::size_t EffectPool(const TRules& rules, const TEffectList& list);
