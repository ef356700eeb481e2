#include "templatelist.h"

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
    std::deque<std::uint32_t>().swap(Ends);
}
