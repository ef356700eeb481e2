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
    std::vector<std::vector<std::uint32_t>>().swap(Blocks);
    Count = 0;
}

void TEffectList::NewBlock()
{
    std::vector<std::uint32_t> block;
    if (Count > 0)
        block.reserve(BlockSize);
    Blocks.push_back(std::move(block));
}

void TEffectList::push_back_empty(std::size_t count)
{
    const auto end = static_cast<std::uint32_t>(Text.size());
    while (count > 0) {
        if (Count % BlockSize == 0)
            NewBlock();
        const std::size_t take = std::min(count, BlockSize - Count % BlockSize);
        Blocks.back().insert(Blocks.back().end(), take, end);
        Count += take;
        count -= take;
    }
}
