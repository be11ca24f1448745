#pragma once
// The stored header of a font of a part's font table: the bytes as the font file holds them
// (32-bit integers and 64-bit words, little-endian). Headers last until the session resets.
#include <cstdint>
#include <vector>

#include "zentrak/tag.hpp"

// Empty for a font without header or no font.
std::vector<std::uint8_t> ZTFONT_ask_font_header(int font, Tag fontTable);
void ZTFONT_set_font_header_for_test(int font, Tag fontTable, std::vector<std::uint8_t> header);
