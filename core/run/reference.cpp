/*
 * Reads and writes the text form of a reference. ParseReference walks the text left to right: the
 * decimal seed up to the first dash, an optional rules piece that starts with r, the counted
 * command letters, then an optional eight-hex-digit fingerprint after a further dash. The first
 * problem found ends the parse with a message and no reference. FormatReference writes the same
 * pieces back, with neighbouring equal commands joined into counted runs.
 */
#include "reference.h"

#include "hex.h"

#include <charconv>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::optional<TRunCommand> CommandOf(char c)
{
    switch (c) {
    case 's':
    case 'S': return TRunCommand::Surge;
    case 'd':
    case 'D': return TRunCommand::Dweomer;
    default: return std::nullopt;
    }
}

std::optional<unsigned> HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

TReferenceParse Refuse(std::string error)
{
    return {std::nullopt, std::move(error)};
}

// A character for a message: printable ASCII as it is, anything else as hex.
std::string Shown(char c)
{
    // Printable ASCII is 0x20 to 0x7E; a control or non-ASCII byte is shown as hex so the message
    // stays readable.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F)
        return std::string("'") + c + "'";
    return "byte 0x" + HexByte(u);
}

std::string TooMany()
{
    return "the reference holds more than " + std::to_string(MaxReferenceCommands) + " commands";
}

} // namespace

TReferenceParse ParseReference(std::string_view text)
{
    if (text.empty())
        return Refuse("the reference is empty");

    // With no dash, substr(0, npos) takes the whole text, so the seed is still checked before the
    // reference is refused for lacking commands.
    const std::size_t dash = text.find('-');
    const std::string_view seedText = text.substr(0, dash);
    if (seedText.empty())
        return Refuse("the reference has no seed before its first dash");
    // Only digits pass, so from_chars meets no sign or space; the only failure left is a value
    // past 4294967295.
    for (const char c : seedText) {
        if (!IsDigit(c))
            return Refuse("the seed holds " + Shown(c) + ": give a whole number from 0 to 4294967295");
    }
    TReference reference;
    const auto [end, status] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), reference.Seed);
    if (status != std::errc() || end != seedText.data() + seedText.size())
        return Refuse("the seed " + std::string(seedText) +
                      " is out of range: give a whole number from 0 to 4294967295");
    if (dash == std::string_view::npos)
        return Refuse("the reference has no commands: write them after a dash, as in " + std::string(seedText) + "-s");

    std::string_view rest = text.substr(dash + 1);
    // No run can begin with r, since a run starts with a digit or s or d, so an r here can only
    // begin the rules piece.
    if (!rest.empty() && (rest.front() == 'r' || rest.front() == 'R')) {
        const std::size_t end = rest.find('-');
        TRulesParse rules = ParseRules(rest.substr(0, end));
        if (!rules.Rules)
            return Refuse(std::move(rules.Error));
        if (end == std::string_view::npos)
            return Refuse("the reference has no commands after its rules: write them after a dash, as in " +
                          std::string(text) + "-s");
        reference.Rules = *rules.Rules;
        rest = rest.substr(end + 1);
    }
    const std::size_t second = rest.find('-');
    const std::string_view runs = rest.substr(0, second);
    if (runs.empty())
        return Refuse(reference.Rules.Any() ? "the reference has no commands after its rules"
                                            : "the reference has no commands after its first dash");

    for (std::size_t i = 0; i < runs.size();) {
        std::size_t count = 1;
        // The count is checked against the cap after each digit, so a long string of digits cannot
        // overflow: "1000001s" is refused at its seventh digit.
        if (IsDigit(runs[i])) {
            // Leading zeros are read as they are in the seed: "02s" is "2s".
            count = 0;
            while (i < runs.size() && IsDigit(runs[i])) {
                count = count * 10 + static_cast<std::size_t>(runs[i] - '0');
                if (count > MaxReferenceCommands)
                    return Refuse(TooMany());
                ++i;
            }
            if (i == runs.size())
                return Refuse("the count " + std::to_string(count) + " at the end has no command letter after it");
            if (count == 0)
                return Refuse("a count of 0 repeats nothing");
        }
        const std::optional<TRunCommand> command = CommandOf(runs[i]);
        if (!command)
            return Refuse("unknown command " + Shown(runs[i]) + ": the commands are s (surge) and d (Dweomer)");
        // The cap is counted over all runs: "600000s500000d" is refused at the d.
        if (reference.Commands.size() + count > MaxReferenceCommands)
            return Refuse(TooMany());
        // The enum's value is the lower-case letter, so "S" and "s" are stored alike.
        reference.Commands.append(count, static_cast<char>(*command));
        ++i;
    }

    // Everything after the second dash is the fingerprint; a further dash makes it longer than 8
    // characters, and it is refused.
    if (second != std::string_view::npos) {
        const std::string_view print = rest.substr(second + 1);
        if (print.size() != 8)
            return Refuse("the effect list's fingerprint after the commands must be 8 hex digits");
        TFingerprint value = 0;
        for (const char c : print) {
            const std::optional<unsigned> digit = HexDigit(c);
            if (!digit)
                return Refuse("the effect list's fingerprint holds " + Shown(c) + ": it must be 8 hex digits");
            // The digits build the value most significant first: "0000001f" gives 31.
            value = value << 4 | *digit;
        }
        reference.Fingerprint = value;
    }
    return {std::move(reference), {}};
}

std::string FormatReference(const TReference& reference)
{
    std::string out = std::to_string(reference.Seed) + '-';
    if (reference.Rules.Any())
        out += FormatRules(reference.Rules) + '-';
    // Each pass takes one stretch of equal letters: "ssdsss" is written "2sd3s".
    for (std::size_t i = 0; i < reference.Commands.size();) {
        std::size_t j = i;
        while (j < reference.Commands.size() && reference.Commands[j] == reference.Commands[i])
            ++j;
        if (j - i > 1)
            out += std::to_string(j - i);
        out += reference.Commands[i];
        i = j;
    }
    // The fingerprint is written only when the reference has one.
    if (reference.Fingerprint)
        out += '-' + FormatFingerprint(*reference.Fingerprint);
    return out;
}
