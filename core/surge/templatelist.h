// The effect list: its templates, in file order, held in one buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The templates of an effect list, each one a text read back as a view.  All
// texts stand in one buffer, and each template costs the 32-bit offset of
// its end.  The offsets are kept in blocks of a fixed size (the first one
// grows up to it), so that a long list never needs its old and its new
// offsets at once while it grows, and fills each block in one go.  A full
// block of empty templates keeps its one offset alone, so that a list of
// empty lines, the most templates a file can hold, costs next to nothing.
class TEffectList {
public:
    using value_type = std::string_view;
    using size_type = std::size_t;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const TEffectList* list, std::size_t at) : List(list), At(at) {}
        std::string_view operator*() const { return (*List)[At]; }
        std::string_view operator[](difference_type n) const { return (*List)[At + n]; }
        const_iterator& operator++() { return ++At, *this; }
        const_iterator operator++(int) { return {List, At++}; }
        const_iterator& operator--() { return --At, *this; }
        const_iterator operator--(int) { return {List, At--}; }
        const_iterator& operator+=(difference_type n) { return At += n, *this; }
        const_iterator& operator-=(difference_type n) { return At -= n, *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.At) - static_cast<difference_type>(b.At);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.At == b.At; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.At <=> b.At; }

    private:
        const TEffectList* List = nullptr;
        std::size_t At = 0;
    };
    using iterator = const_iterator;

    TEffectList() = default;
    TEffectList(std::initializer_list<std::string_view> templates);

    std::size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    std::string_view operator[](std::size_t i) const
    {
        const std::uint32_t begin = i == 0 ? 0 : End(i - 1);
        return std::string_view(Text).substr(begin, End(i) - begin);
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Appends a template.  Throws std::length_error past 4 GiB of text.
    void push_back(std::string_view templ)
    {
        if (templ.size() > UINT32_MAX - Text.size())
            TooLong();
        if (Count % BlockSize == 0)
            NewBlock();
        Text += templ;
        Blocks.back().Ends.push_back(static_cast<std::uint32_t>(Text.size()));
        if (++Count % BlockSize == 0)
            Filled();
    }
    // Appends `count` empty templates at once.
    void push_back_empty(std::size_t count);
    // Room for this many bytes of text, so that a list read from a file of
    // known size fills its buffer without growing it.
    void reserve_text(std::size_t bytes) { Text.reserve(bytes); }
    void clear();
    void swap(TEffectList& other) noexcept
    {
        Text.swap(other.Text);
        Blocks.swap(other.Blocks);
        std::swap(Count, other.Count);
    }

    friend bool operator==(const TEffectList& a, const TEffectList& b)
    {
        return a.Count == b.Count && a.Text == b.Text && a.Blocks == b.Blocks;
    }

private:
    // Offsets a block: 64 Ki, 256 KiB.
    static constexpr std::size_t BlockSize = std::size_t{1} << 16;

    // Where each template of the block ends in Text; a full block whose
    // templates are all empty holds none, and every one ends at Same.
    struct TBlock {
        std::vector<std::uint32_t> Ends;
        std::uint32_t Same = 0;

        friend bool operator==(const TBlock&, const TBlock&) = default;
    };

    [[noreturn]] static void TooLong();
    // Starts the next block: the first grows as it fills, the later ones
    // are taken whole at once.
    void NewBlock();
    // The last block is full: kept as one offset when its templates are
    // all empty (the offsets never fall, so its first and last tell).  Every
    // full block is kept so, however it was filled, and two lists of the
    // same templates hold the same blocks.
    void Filled();
    std::uint32_t End(std::size_t i) const
    {
        const TBlock& block = Blocks[i / BlockSize];
        return block.Ends.empty() ? block.Same : block.Ends[i % BlockSize];
    }

    std::string Text;
    std::vector<TBlock> Blocks;
    std::size_t Count = 0;
};
