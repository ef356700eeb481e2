// The committed sound files: their headers, sizes, and what they sound like
// in numbers.
#include "sound_support.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace soundtest;

namespace {

// Reads a little-endian 32-bit value at byte offset `at`. The top byte is widened to 32 bits
// before its shift so it does not shift into the sign of an int. There is no bounds check: the
// caller must keep at + 4 within the image.
std::uint32_t U32(const QByteArray& b, int at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

// Reads a little-endian 16-bit value at byte offset `at`; the caller must keep at + 2 within the
// image.
std::uint16_t U16(const QByteArray& b, int at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// `total` is the whole file size, `samples` the data chunk's byte count, and `pad` marks one
// trailing byte after odd-sized data, as in roar: 44 + 66027 + 1 = 66072.
struct FileCase {
    const char* name;
    int total;
    std::uint32_t samples;
    bool pad;
};

const FileCase kFiles[] = {
    {"click.wav", 1302, 1258, false},
    {"roar.wav", 66072, 66027, true},
};

// Samples as signed values around the 8-bit silence.
std::vector<int> Samples(const QByteArray& image)
{
    // Relies on the plain 44-byte header checked below: the data size sits at offset 40 and the
    // samples start at 44.
    std::vector<int> out;
    const auto* p = reinterpret_cast<const unsigned char*>(image.constData());
    for (std::uint32_t i = 0; i < U32(image, 40); ++i)
        out.push_back(int(p[44 + i]) - 128);
    return out;
}

// Root mean square over [from, to). An empty range divides zero by zero and gives NaN, so every
// caller passes to > from.
double Rms(const std::vector<int>& s, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

} // namespace

TEST(SoundFiles, HaveThePlainPcmHeaderAndTheirSizes)
{
    for (const FileCase& f : kFiles) {
        SCOPED_TRACE(f.name);
        const QByteArray b = ReadResource(f.name);
        ASSERT_EQ(b.size(), f.total);
        EXPECT_EQ(b.left(4), "RIFF");
        EXPECT_EQ(U32(b, 4), std::uint32_t(f.total - 8)); // the RIFF size counts any pad byte
        EXPECT_EQ(b.mid(8, 4), "WAVE");
        EXPECT_EQ(b.mid(12, 4), "fmt ");
        EXPECT_EQ(U32(b, 16), 16u);
        EXPECT_EQ(U16(b, 20), 1u) << "PCM";
        EXPECT_EQ(U16(b, 22), 1u) << "mono";
        EXPECT_EQ(U32(b, 24), 22050u) << "frames per second";
        EXPECT_EQ(U32(b, 28), 22050u) << "bytes per second";
        EXPECT_EQ(U16(b, 32), 1u) << "block align";
        EXPECT_EQ(U16(b, 34), 8u) << "bits per sample";
        EXPECT_EQ(b.mid(36, 4), "data");
        EXPECT_EQ(U32(b, 40), f.samples);
        // The header, the data and any pad byte must add up to the file: click gives 44 + 1258 =
        // 1302.
        EXPECT_EQ(44 + int(f.samples) + (f.pad ? 1 : 0), f.total);
        if (f.pad) {
            EXPECT_EQ(b.back(), '\0') << "the RIFF pad byte after the odd-sized data chunk";
        }
    }
}

TEST(SoundFiles, SdlReadsThemAsMono8BitAt22050)
{
    for (const FileCase& f : kFiles) {
        SCOPED_TRACE(f.name);
        const QByteArray b = ReadResource(f.name);
        SDL_AudioSpec spec{};
        Uint8* buf = nullptr;
        Uint32 len = 0;
        ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(b.constData(), int(b.size())), 1, &spec, &buf, &len), nullptr)
            << SDL_GetError();
        EXPECT_EQ(spec.freq, 22050);
        EXPECT_EQ(spec.format, AUDIO_U8);
        EXPECT_EQ(spec.channels, 1);
        EXPECT_EQ(len, f.samples);
        // SDL must hand back the data chunk's bytes unchanged, which holds only because the file
        // is already in the format SDL reports.
        EXPECT_EQ(std::memcmp(buf, b.constData() + 44, f.samples), 0);
        SDL_FreeWAV(buf);
    }
}

TEST(SoundFiles, ClickIsASharpBurstThatDiesAway)
{
    const std::vector<int> s = Samples(Click());
    ASSERT_EQ(s.size(), 1258u);
    const double onset = Rms(s, 0, 220);    // first 10 ms
    const double later = Rms(s, 660, 1258); // from 30 ms on
    EXPECT_GT(onset, 12.0) << "audible";
    EXPECT_LT(later, onset / 20.0) << "decays like a click, not a hiss";
    EXPECT_EQ(s.back(), 0) << "ends in silence";
}

TEST(SoundFiles, RoarSwellsThenFadesWithoutHardClipping)
{
    const std::vector<int> s = Samples(Roar());
    ASSERT_EQ(s.size(), 66027u);
    int peak = 0, railed = 0;
    for (int v : s) {
        peak = std::max(peak, std::abs(v));
        // After subtracting 128, the 8-bit rails are -128 and 127. Each comparison adds 0 or 1 to
        // the count.
        railed += (v == -128 || v == 127);
    }
    EXPECT_GE(peak, 90) << "loud enough for the table";
    EXPECT_EQ(railed, 0) << "no sample flattened against the 8-bit rails";
    // Loudness in tenths of a second: a swell, a loud middle, a long tail.
    const double start = Rms(s, 0, 2205), middle = Rms(s, 13230, 15435), end = Rms(s, s.size() - 2205, s.size());
    // Each window is 2205 samples, a tenth of a second at 22050 Hz. The middle window starts at
    // 13230 / 22050 = 0.6 s.
    EXPECT_GT(middle, 3 * start);
    EXPECT_GT(middle, 3 * end);
    EXPECT_GT(middle, 25.0);
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s.back(), 0);
}
