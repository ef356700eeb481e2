// The notes of an import, held a byte or two each.
#include "tableimport.h"

// Writes n seven bits at a time, lowest first, with the top bit set on every byte but the last:
// 300 becomes 0xAC then 0x02, and any n below 128 takes a single byte.
void TImportNotes::PutNumber(std::vector<unsigned char>& bytes, std::size_t n)
{
    while (n >= 0x80) {
        bytes.push_back(static_cast<unsigned char>(n | 0x80));
        n >>= 7;
    }
    bytes.push_back(static_cast<unsigned char>(n));
}

namespace {

// Reads back what PutNumber wrote, starting at `offset` and leaving `offset` just past the first
// byte below 0x80. The bytes 0xAC, 0x02 give 44 + (2 << 7) = 300.
std::size_t GetNumber(const std::vector<unsigned char>& bytes, std::size_t& offset)
{
    std::size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char b = bytes[offset++];
        n |= static_cast<std::size_t>(b & 0x7F) << shift;
        if (b < 0x80)
            return n;
    }
}

} // namespace

TImportNotes::TImportNotes(const TImportNotes& other)
    : Bytes(other.Bytes), Marks(other.Marks), Texts(other.Texts), Count(other.Count), LastLine(other.LastLine),
      LastText(other.LastText)
{
    // The copy's own texts are its keys.
    for (std::size_t k = 0; k < Texts.size(); ++k)
        Known.emplace(Texts[k], static_cast<std::uint32_t>(k));
}

TImportNotes& TImportNotes::operator=(const TImportNotes& other)
{
    if (this != &other)
        *this = TImportNotes(other);
    return *this;
}

void TImportNotes::Swap(TImportNotes& other) noexcept
{
    // The keys stay with their texts: a deque's elements never move.
    Bytes.swap(other.Bytes);
    Marks.swap(other.Marks);
    Texts.swap(other.Texts);
    Known.swap(other.Known);
    std::swap(Count, other.Count);
    std::swap(LastLine, other.LastLine);
    std::swap(LastText, other.LastText);
}

void TImportNotes::Add(std::size_t line, std::string_view text)
{
    // Every MarkEvery-th note records where its bytes start, along with the line and text that
    // came before it. This lets operator[] begin decoding there instead of at the start.
    if (Count % MarkEvery == 0)
        Marks.push_back({Bytes.size(), LastLine, LastText});
    // A note with the same text as the last one skips the lookup. Any other text is either found
    // in Known or appended, so each distinct text is held once.
    std::uint32_t number = LastText;
    if (LastText == ~0u || Texts[LastText] != text) {
        const auto known = Known.find(text);
        if (known != Known.end()) {
            number = known->second;
        } else {
            number = static_cast<std::uint32_t>(Texts.size());
            Texts.emplace_back(text);
            Known.emplace(Texts.back(), number);
        }
    }
    const bool another = number != LastText;
    PutNumber(Bytes, (line - LastLine) * 2 + (another ? 1 : 0));
    if (another)
        PutNumber(Bytes, number);
    LastLine = line;
    LastText = number;
    ++Count;
}

void TImportNotes::Step(std::size_t& offset, std::size_t& line, std::uint32_t& text) const
{
    const std::size_t n = GetNumber(Bytes, offset);
    line += n / 2;
    if (n % 2 != 0)
        text = static_cast<std::uint32_t>(GetNumber(Bytes, offset));
}

// Starts at the mark for k's group and steps once for each note up to k. With k = MarkEvery + 2,
// it begins at the second mark and decodes three notes.
TImportNote TImportNotes::operator[](std::size_t k) const
{
    const TMark& mark = Marks[k / MarkEvery];
    std::size_t offset = mark.Offset, line = mark.Line;
    std::uint32_t text = mark.Text;
    for (std::size_t i = k / MarkEvery * MarkEvery; i <= k; ++i)
        Step(offset, line, text);
    return {line, Texts[text]};
}

TImportNotes::const_iterator TImportNotes::begin() const
{
    const_iterator it;
    it.Notes = this;
    if (Count > 0)
        Step(it.Offset, it.Line, it.Text);
    return it;
}

TImportNotes::const_iterator TImportNotes::end() const
{
    const_iterator it;
    it.Notes = this;
    it.Index = Count;
    return it;
}
