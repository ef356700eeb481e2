/*
 * Tests TIsaac, a generator seeded with up to 256 words. It fills a 256-word block in Results, and
 * Next hands that block out from ResultIndex 0 upward, making the next block as soon as the last
 * word is taken. The cases fix the first words from a zero seed and the order words are handed
 * out. They also check how seeds of other lengths map to 256 words, that Seed restarts the
 * generator, and that each block equals the oracle's randrsl while Next gives it in the reverse of
 * the oracle's rand order.
 */
#include "isaac.h"
#include "isaac_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Draws count successive words, moving the generator on; a count of zero or less gives an empty
// vector.
std::vector<std::uint32_t> Take(TIsaac& isaac, int count)
{
    std::vector<std::uint32_t> words;
    for (int i = 0; i < count; ++i)
        words.push_back(isaac.Next());
    return words;
}

TEST(Isaac, ZeroSeedGivesTheKnownWords)
{
    const std::vector<std::uint32_t> zeros(256, 0);
    TIsaac isaac(zeros);
    // Taking 260 words crosses one block boundary, so the check below can see the first four words
    // of the second block.
    const auto words = Take(isaac, 260);
    EXPECT_EQ((std::vector<std::uint32_t>(words.begin(), words.begin() + 4)),
              (std::vector<std::uint32_t>{0xe76dd339, 0xd91aa738, 0xd32956e5, 0xa264e933}));
    // Words 257 to 260 open the published test vector: the block after the
    // initialisation block, handed out in ascending order.
    EXPECT_EQ((std::vector<std::uint32_t>(words.begin() + 256, words.end())),
              (std::vector<std::uint32_t>{0xf650e4c8, 0xe448e96d, 0x98db2fb4, 0xf5fad54f}));
}

TEST(Isaac, HandsOutEachBlockInAscendingOrder)
{
    TIsaac isaac(std::vector<std::uint32_t>(256, 0));
    // A copy taken before any word is drawn, so the block made after the 256th word cannot change
    // what is compared.
    const auto block = isaac.Results;
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(isaac.ResultIndex, i);
        ASSERT_EQ(isaac.Next(), block[i]) << "word " << i;
    }
    EXPECT_EQ(isaac.ResultIndex, 0);
    // AccC at 2 shows that two blocks have been made: one at construction and one as the 256th
    // word was taken, which also sets ResultIndex back to 0.
    EXPECT_EQ(isaac.AccC, 2u) << "the next block is generated after the 256th word";
}

// A seed and a second seed that must give the identical generator; the oracle suite reuses the
// type and leaves sameAs empty.
struct SeedCase {
    const char* name;
    std::vector<std::uint32_t> seed;
    std::vector<std::uint32_t> sameAs;
};

// Steps from `from` by 2654435761 with 32-bit wraparound, so the words differ; e.g. Counting(3, 7)
// gives 7, 2654435768 and 1013904233.
std::vector<std::uint32_t> Counting(std::size_t count, std::uint32_t from = 1)
{
    std::vector<std::uint32_t> words(count);
    for (std::size_t i = 0; i < count; ++i)
        words[i] = from + static_cast<std::uint32_t>(i) * 2654435761u;
    return words;
}

// Zero-pads or truncates to exactly 256 words, the seed length the generator reads.
std::vector<std::uint32_t> Padded(std::vector<std::uint32_t> words)
{
    words.resize(256, 0);
    return words;
}

class IsaacSeeds : public testing::TestWithParam<SeedCase> {};

TEST_P(IsaacSeeds, GiveTheSameGeneratorAs)
{
    TIsaac a(GetParam().seed);
    TIsaac b(GetParam().sameAs);
    // Comparing Memory first shows that the two seeds already agree after initialisation, not only
    // in the words drawn.
    EXPECT_EQ(a.Memory, b.Memory);
    // 600 words span more than two blocks, so the later blocks must agree too.
    EXPECT_EQ(Take(a, 600), Take(b, 600));
}

INSTANTIATE_TEST_SUITE_P(Lengths, IsaacSeeds,
                         testing::Values(SeedCase{"empty_is_all_zeros", {}, std::vector<std::uint32_t>(256, 0)},
                                         SeedCase{"short_is_zero_padded", Counting(10), Padded(Counting(10))},
                                         SeedCase{"long_ignores_words_past_256", Counting(300), Counting(256)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Isaac, DifferentSeedsDiffer)
{
    TIsaac a(Counting(256, 1));
    TIsaac b(Counting(256, 2));
    EXPECT_NE(Take(a, 8), Take(b, 8));
}

TEST(Isaac, ReseedingStartsAfresh)
{
    TIsaac isaac(Counting(256));
    Take(isaac, 300);
    // The draws after Seed must match those of a fresh generator, so nothing from the 300 earlier
    // draws may remain in its state.
    isaac.Seed(Counting(256));
    TIsaac fresh(Counting(256));
    EXPECT_EQ(Take(isaac, 300), Take(fresh, 300));
}

// Against the published reference code: from the same seed both generate
// the same blocks, and each block is handed out in the opposite order (ours
// from its first word, the reference's rand() from its last).
class IsaacAgainstReference : public testing::TestWithParam<SeedCase> {};

TEST_P(IsaacAgainstReference, GivesTheSameBlocks)
{
    // The oracle's randrsl takes exactly 256 words, so the seed is padded here; TIsaac pads by
    // itself, as the IsaacSeeds cases show.
    const std::vector<std::uint32_t> seed = Padded(GetParam().seed);
    TIsaac ours(seed);
    oracle::RandCtx ref{};
    std::copy(seed.begin(), seed.end(), ref.randrsl);
    oracle::randinit(&ref, true);
    for (int block = 0; block < 8; ++block) {
        // The reference generates a block when its first word is asked for,
        // ours right after the last word of the block before.
        std::vector<std::uint32_t> fromReference(256);
        for (auto& word : fromReference)
            word = oracle::rand(&ref);
        // After 256 rand calls the reference has made this round's block, and ours made the same
        // block when the previous block's last word was taken; for block 0 that was at
        // construction.
        ASSERT_EQ(std::vector<std::uint32_t>(ours.Results.begin(), ours.Results.end()),
                  std::vector<std::uint32_t>(std::begin(ref.randrsl), std::end(ref.randrsl)))
            << "block " << block;
        const std::vector<std::uint32_t> handedOut = Take(ours, 256);
        // The reference rand reads randrsl from the last index down and ours from index 0 up, so
        // our words equal the reference words reversed.
        ASSERT_EQ(handedOut, std::vector<std::uint32_t>(fromReference.rbegin(), fromReference.rend()))
            << "block " << block;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, IsaacAgainstReference,
                         testing::Values(SeedCase{"zeros", {}, {}}, SeedCase{"counting", Counting(256), {}},
                                         SeedCase{"short", Counting(3, 7), {}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
