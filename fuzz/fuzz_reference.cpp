// fuzz_reference: reading a reference (ParseReference) and writing it in its
// shortest form (FormatReference).  The input is the reference's text.
//
// Checks:
//   - a refusal says why, in printable ASCII, whatever bytes it was given;
//   - a reference read holds 1 to MaxReferenceCommands commands, each 's'
//     or 'd';
//   - its shortest form is lower case, no longer than the text it was read
//     from, reads back as the same reference, and is written again the same;
//   - letter case changes nothing: the text in upper or in lower case reads
//     as the same reference, or is refused as well.

#include "reference.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_reference: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what)
{
    if (!ok)
        Fail(what);
}

std::string InCase(std::string_view text, bool upper)
{
    std::string out(text);
    for (char& c : out) {
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TReferenceParse parse = ParseReference(text);

    for (const bool upper : {false, true}) {
        const TReferenceParse cased = ParseReference(InCase(text, upper));
        Check(cased.Reference == parse.Reference, "the letter case changes the reference read");
    }

    if (!parse.Reference) {
        Check(!parse.Error.empty(), "a reference refused without a reason");
        Check(std::ranges::all_of(parse.Error, [](char c) { return c >= 0x20 && c < 0x7F; }),
              "the reason for a refusal is not printable ASCII");
        return 0;
    }
    const TReference& reference = *parse.Reference;
    Check(parse.Error.empty(), "a reference read with a reason to refuse it");
    Check(!reference.Commands.empty() && reference.Commands.size() <= MaxReferenceCommands,
          "a reference holds no commands, or more than MaxReferenceCommands");
    Check(reference.Commands.find_first_not_of("sd") == std::string::npos, "a command other than s and d");

    const std::string shortest = FormatReference(reference);
    Check(shortest.size() <= text.size(), "the shortest form is longer than the text it was read from");
    Check(shortest.find_first_not_of("0123456789abcdefsdrln-") == std::string::npos,
          "the shortest form holds more than digits, the lower-case letters of a reference and dashes");
    const TReferenceParse again = ParseReference(shortest);
    Check(again.Reference.has_value(), "the shortest form is refused");
    Check(*again.Reference == reference, "the shortest form reads as another reference");
    Check(FormatReference(*again.Reference) == shortest, "the shortest form is written differently the second time");
    return 0;
}
