// The floor that bench_cli measures `roll` against: the same surges from the
// same seed and list, rolled by RollSurge, and their lines transcoded from
// Windows-1252 to UTF-8 by one table of 256 entries straight into one
// buffer, written to standard output in blocks, a JSON line with the
// reference and the maker of its sheet.  No parse, no Qt, no terminal: the
// bytes are those that roll writes into a pipe.
//
//   bench_roll_floor [--json] [--seed S] [--count N] [--effects FILE]
#include "effectlist.h"
#include "fingerprint.h"
#include "rollcontext.h"
#include "sheet.h"
#include "surge.h"
#include "textencoding.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct TEntry {
    char Bytes[7]; // UTF-8, or a JSON escape: "\u001f" at most
    unsigned char Size;
};

std::vector<TEntry> MakeTable(bool json)
{
    std::vector<TEntry> table(256);
    for (unsigned b = 0; b < 256; ++b) {
        const char32_t c = FromWindows1252(static_cast<unsigned char>(b));
        std::string out;
        if (json && (c == U'"' || c == U'\\'))
            out = {'\\', static_cast<char>(c)};
        else if (json && c == U'\n')
            out = "\\n";
        else if (json && c == U'\r')
            out = "\\r";
        else if (json && c == U'\t')
            out = "\\t";
        else if (json && c < 0x20)
            out = {'\\', 'u', '0', '0', "0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
        else if (c < 0x80)
            out = {static_cast<char>(c)};
        else if (c < 0x800)
            out = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else
            out = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                   static_cast<char>(0x80 | (c & 0x3F))};
        std::memcpy(table[b].Bytes, out.data(), out.size());
        table[b].Size = static_cast<unsigned char>(out.size());
    }
    return table;
}

constexpr std::size_t Block = 65536;

class TWriter {
public:
    // Room for `bytes` more.
    char* Room(std::size_t bytes)
    {
        if (Used + bytes > Buffer.size()) {
            Flush();
            if (bytes > Buffer.size())
                Buffer.resize(bytes);
        }
        return Buffer.data() + Used;
    }
    void Took(char* end)
    {
        Used = static_cast<std::size_t>(end - Buffer.data());
        if (Used >= Block)
            Flush();
    }
    void Flush()
    {
        for (std::size_t done = 0; done < Used;) {
            const ssize_t n = ::write(STDOUT_FILENO, Buffer.data() + done, Used - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                std::perror("bench_roll_floor: write");
                std::exit(2);
            }
            done += static_cast<std::size_t>(n);
        }
        Used = 0;
    }

private:
    std::vector<char> Buffer = std::vector<char>(2 * Block);
    std::size_t Used = 0;
};

char* Put(char* at, const char* text)
{
    const std::size_t size = std::strlen(text);
    std::memcpy(at, text, size);
    return at + size;
}

// Each byte by the table; an entry is copied whole, and the room for it is
// there, then the end moves on by its size.
char* Transcode(char* at, const std::string& line, const std::vector<TEntry>& table)
{
    for (const char c : line) {
        const TEntry& e = table[static_cast<unsigned char>(c)];
        std::memcpy(at, e.Bytes, sizeof e.Bytes);
        at += e.Size;
    }
    return at;
}

// As roll's text: CR LF is LF, and no line is left empty.
char* TranscodeText(char* at, const char* label, const std::string& line, const std::vector<TEntry>& table)
{
    at = Put(at, label);
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n')
            c = line[++i];
        if (c == '\n' && at[-1] == '\n')
            continue;
        const TEntry& e = table[static_cast<unsigned char>(c)];
        std::memcpy(at, e.Bytes, sizeof e.Bytes);
        at += e.Size;
    }
    if (at[-1] != '\n')
        *at++ = '\n';
    return at;
}

} // namespace

int main(int argc, char** argv)
{
    bool json = false;
    unsigned long seed = 1;
    long count = 1000000;
    std::string effects = "Surges.txt";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0)
            json = true;
        else if (i + 1 < argc && std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoul(argv[++i], nullptr, 10);
        else if (i + 1 < argc && std::strcmp(argv[i], "--count") == 0)
            count = std::atol(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--effects") == 0)
            effects = argv[++i];
    }

    // The order of roll's draws: seed, load, then the surges.
    TRollContext dice;
    dice.PlatformSeed = static_cast<std::uint32_t>(seed);
    TEffectList list;
    TFingerprint print = NoListFingerprint();
    try {
        LoadSurgeList(list, effects, print);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_roll_floor: %s: %s\n", effects.c_str(), e.what());
        return 2;
    }
    const std::vector<TEntry> table = MakeTable(json);
    const std::string seedText = std::to_string(seed) + '-';
    const std::string tail = "s-" + FormatFingerprint(print) + "\",\"maker\":\"Surge\"}\n";
    TWriter out;
    SurgeSheet sheet;
    for (long i = 0; i < count; ++i) {
        RollSurge(dice, sheet, list);
        const std::size_t room =
            8 * (sheet.Target.size() + sheet.Duration.size() + sheet.Special.size() + sheet.Effect.size()) + 128;
        char* at = out.Room(room);
        if (json) {
            at = Put(at, "{\"target\":\"");
            at = Transcode(at, sheet.Target, table);
            at = Put(at, "\",\"duration\":\"");
            at = Transcode(at, sheet.Duration, table);
            at = Put(at, "\",\"special\":\"");
            at = Transcode(at, sheet.Special, table);
            at = Put(at, "\",\"effect\":\"");
            at = Transcode(at, sheet.Effect, table);
            at = Put(at, "\",\"reference\":\"");
            at = Put(at, seedText.c_str());
            if (i > 0)
                at = std::to_chars(at, at + 24, i + 1).ptr;
            at = Put(at, tail.c_str());
        } else {
            if (i > 0)
                *at++ = '\n';
            at = TranscodeText(at, "Target: ", sheet.Target, table);
            at = TranscodeText(at, "Duration: ", sheet.Duration, table);
            at = TranscodeText(at, "Special: ", sheet.Special, table);
            at = TranscodeText(at, "Effect: ", sheet.Effect, table);
        }
        out.Took(at);
    }
    out.Flush();
    return 0;
}
