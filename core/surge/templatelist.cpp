/*
 * Holds the effect list's out-of-line members: the bulk append of empty templates, the block
 * bookkeeping that push_back calls, and clearing.
 */
#include "templatelist.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

TEffectList::TEffectList(std::initializer_list<std::string_view> templates)
{
    for (const std::string_view t : templates)
        push_back(t);
}

void TEffectList::TooLong()
{
    throw std::length_error("effect list text past 4 GiB");
}

void TEffectList::clear()
{
    // Lets the memory go: a list is cleared to be read anew.
    std::string().swap(Text);
    std::vector<TBlock>().swap(Blocks);
    Count = 0;
}

void TEffectList::NewBlock()
{
    TBlock block;
    if (Count > 0)
        block.Ends.reserve(BlockSize);
    Blocks.push_back(std::move(block));
}

void TEffectList::Filled()
{
    TBlock& block = Blocks.back();
    // For a later block, Count - BlockSize - 1 is the last index of the block before, and its end
    // is where this block's templates start.
    const std::uint32_t before = Blocks.size() == 1 ? 0 : End(Count - BlockSize - 1);
    if (block.Ends.front() == before && block.Ends.back() == before) {
        block.Same = before;
        std::vector<std::uint32_t>().swap(block.Ends);
    }
}

void TEffectList::push_back_empty(std::size_t count)
{
    // No text is added here, so every one of these templates ends at the current text size.
    const auto end = static_cast<std::uint32_t>(Text.size());
    while (count > 0) {
        if (Count % BlockSize == 0) {
            // A whole block of them at once: its one offset, nothing more.
            if (count >= BlockSize) {
                Blocks.push_back({{}, end});
                Count += BlockSize;
                count -= BlockSize;
                continue;
            }
            NewBlock();
        }
        // Fills at most the rest of the current block: 10 empties with Count at 65530 put 6 here,
        // Filled collapses the block, and the next pass puts 4 into a new one.
        const std::size_t take = std::min(count, BlockSize - Count % BlockSize);
        Blocks.back().Ends.insert(Blocks.back().Ends.end(), take, end);
        Count += take;
        count -= take;
        if (Count % BlockSize == 0)
            Filled();
    }
}
