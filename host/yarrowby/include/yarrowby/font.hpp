#pragma once
#include <string>

#include "zentrak/tag.hpp"

// Fonts of a part. Every part has a font table whose fonts are numbered from 1 in the order they
// were added; a new table holds "blockfont" (font type 0) as font 1. In this stand-in a part's
// font table answers to the part's own tag; tag 0 is no table and has no fonts.

inline constexpr int ZTFONT_ANY_TYPE = -1;

Tag ZTFONT_ask_fte_tag_of_part(Tag part);
// The font table of the part that holds the object; 0 for an object of no part or no object.
Tag ZTFONT_ask_fte_of_object(Tag object);
// The number of the font of that name in the table; 0 when the table has none of that name.
int ZTFONT_ask_font_number(const char* name, Tag fontTable);
// The name of font number `font` of the table; empty when the table has no such font.
std::string ZTFONT_ask_font_name(int font, Tag fontTable);
// Whether the table holds a font of that number.
bool ZTFONT_is_font(int font, Tag fontTable);
// The lowest font number of the table whose font type is `fontType` (any type for
// ZTFONT_ANY_TYPE); 0 when there is none.
int ZTFONT_ask_first_valid_font(Tag fontTable, int fontType);
// Adds the font unless the table holds that name already; `number` gets its number either way.
// Adding to no table is a fault of the caller and raises an internal error.
void ZTFONT_add_font(const char* name, int fontType, Tag fontTable, int* number);
