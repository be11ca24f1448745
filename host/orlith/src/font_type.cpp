/*
 * Answers the allowed font type, which is the constant 0.
 */
#include "orlith/font_type.hpp"

int Orvik::Annot::Font::GetFontTypeAllowed() { return 0; }
