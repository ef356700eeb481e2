// The widths of the font that the window draws its Effect line with, for the
// list check, which runs without a display: DejaVu Sans at 16 px.
// Written by tests/app/effect_font_table (run it offscreen); the window's
// tests fail when the font no longer matches it.
#pragma once

#include <array>
#include <cstdint>

namespace effectfont {

constexpr const char* Family = "DejaVu Sans";
constexpr int PixelSize = 16;
// From the top of one line to the top of the next, in pixels.
constexpr int LineSpacing = 19;
// The advance of each Windows-1252 byte as the window decodes it, in 1/64 px.
// clang-format off
constexpr std::array<std::uint16_t, 256> Advance = {
    614, 614, 614, 614, 614, 614, 614, 614, 614, 5120, 0, 614, 0, 0, 614, 614, // 0x00
    614, 614, 614, 614, 614, 614, 614, 614, 614, 614, 614, 614, 614, 614, 614, 614, // 0x10
    325, 410, 471, 858, 651, 973, 798, 281, 399, 399, 512, 858, 325, 369, 325, 345, // 0x20
    651, 651, 651, 651, 651, 651, 651, 651, 651, 651, 345, 345, 858, 858, 858, 543, // 0x30
    1024, 700, 702, 715, 788, 647, 589, 793, 770, 302, 302, 671, 570, 883, 766, 806, // 0x40
    617, 806, 711, 650, 625, 749, 700, 1012, 701, 625, 701, 399, 345, 399, 858, 512, // 0x50
    512, 627, 650, 563, 650, 630, 360, 650, 649, 284, 284, 593, 284, 997, 649, 626, // 0x60
    650, 650, 421, 533, 401, 649, 606, 837, 606, 606, 537, 651, 345, 651, 858, 614, // 0x70
    651, 614, 325, 360, 530, 1024, 512, 512, 512, 1374, 650, 409, 1095, 614, 701, 614, // 0x80
    614, 325, 325, 530, 530, 604, 512, 1024, 512, 1024, 533, 409, 1047, 614, 537, 625, // 0x90
    325, 410, 651, 651, 651, 651, 345, 512, 512, 1024, 482, 626, 858, 0, 1024, 512, // 0xA0
    512, 858, 410, 410, 512, 651, 651, 325, 512, 410, 482, 626, 992, 992, 992, 543, // 0xB0
    700, 700, 700, 700, 700, 700, 997, 715, 647, 647, 647, 647, 302, 302, 302, 302, // 0xC0
    793, 766, 806, 806, 806, 806, 806, 858, 806, 749, 749, 749, 749, 625, 619, 645, // 0xD0
    627, 627, 627, 627, 627, 627, 1005, 563, 630, 630, 630, 630, 284, 284, 284, 284, // 0xE0
    626, 649, 626, 626, 626, 626, 626, 858, 626, 649, 649, 649, 649, 606, 650, 606, // 0xF0
};
// clang-format on

} // namespace effectfont
