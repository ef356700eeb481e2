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
// its end: a list of empty lines, the worst a file can be, takes four bytes
// a line.  The offsets are kept in blocks of a fixed size (the first one
// grows up to it), so that a long list never needs its old and its new
// offsets at once while it grows, and fills each block in one go.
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
        Blocks.back().push_back(static_cast<std::uint32_t>(Text.size()));
        ++Count;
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

    [[noreturn]] static void TooLong();
    // Starts the next block: the first grows as it fills, the later ones
    // are taken whole at once.
    void NewBlock();
    std::uint32_t End(std::size_t i) const { return Blocks[i / BlockSize][i % BlockSize]; }

    std::string Text;
    std::vector<std::vector<std::uint32_t>> Blocks; // where each template ends in Text
    std::size_t Count = 0;
};
