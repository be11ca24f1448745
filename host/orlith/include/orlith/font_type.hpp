#pragma once
// The font types annotations may use.

namespace Orvik::Annot::Font {
// The font type new annotation fonts are added with; 0 (any) in this host.
int GetFontTypeAllowed();
}  // namespace Orvik::Annot::Font
