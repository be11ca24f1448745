#pragma once
// ID symbols of parts-list rows: making one on a member's edge, the texts they show and the
// functions that find, list and move them.
#include <vector>

#include "trivex/math.hpp"
#include "zentrak/tag.hpp"
#include "zentrak/text.hpp"

namespace Orvik {
class PLIST;
class PLIST_row;
}  // namespace Orvik

// Symbol shapes of a parts list (its symbol_type); 0 makes no symbols.
enum PLIST_symbol_type_t : int {
    PLIST_SYMBOL_NONE = 0,
    PLIST_SYMBOL_CIRCLE = 1,
    PLIST_SYMBOL_DIVIDED_CIRCLE = 2,
    PLIST_SYMBOL_TRIANGLE_DOWN = 3,
    PLIST_SYMBOL_TRIANGLE_UP = 4,
    PLIST_SYMBOL_SQUARE = 5,
    PLIST_SYMBOL_DIVIDED_SQUARE = 6,
    PLIST_SYMBOL_HEXAGON = 7,
    PLIST_SYMBOL_DIVIDED_HEXAGON = 8,
    PLIST_SYMBOL_QUADRANT_CIRCLE = 9,
    PLIST_SYMBOL_ROUNDED_BOX = 10,
    PLIST_SYMBOL_UNDERLINE = 11,
};

// Where a symbol's leader goes (its symbol_leader_type), 0..3.
enum PLIST_symbol_leader_type_t : int {
    PLIST_SYMBOL_LEADER_0 = 0,
    PLIST_SYMBOL_LEADER_1 = 1,
    PLIST_SYMBOL_LEADER_2 = 2,
    PLIST_SYMBOL_LEADER_3 = 3,
};

// The host ID-symbol type of a shape; 0 outside 1..11.
int PLIST_host_symbol_type(int symbolType);
// The host leader type of a placement for a shape: 0 -> 0, 1 -> 1, 2 -> 11 (0 for the underline
// shape), 3 -> 4. A stored placement outside 0..3 gets the plain leader 0.
int PLIST_host_leader_type(int symbolType, int leaderType);
// The ID-symbol class of a shape; 0 (no class) outside 1..11.
int PLIST_symbol_class_of_type(int symbolType);

// A new ID symbol of the row's parts list's shape on the object at the point, dependent in the
// view (0: none) and associated with the associative view (0: none); null when the host made none.
Tag PLIST_row__create_symbol_on_edge(Orvik::PLIST_row* row, Tag view, Tag associativeView,
                                     Tag object, int symbolType, int leaderType,
                                     const Orvik::Math::Point3& point);

// The text a row's main or reference symbols show ("$~C", "$~Q" and "$=" resolved, one line
// break at most); a new text, or null for a reference symbol whose text is the null text.
TEXT_s* PLIST_compute_symbol_text(Orvik::PLIST_row* row, bool main);
TEXT_s* PlistGetPrimarySymbolText(Orvik::PLIST_row* row);
TEXT_s* PlistGetReferenceSymbolText(Orvik::PLIST_row* row);
// Writes the text into the symbol's first text block; nothing for a parts list on layer 0.
void PLIST_store_text_in_symbol(Orvik::PLIST_row* row, Tag symbol, const TEXT_s* text);
// Text computed, stored and the callout-update reason fired with the symbol; nothing when the
// parts list makes no symbols or the text is the null text.
void PLIST_update_one_symbol(Orvik::PLIST_row* row, Tag symbol, bool main);
// The row's texts into all of its symbols (main, then reference); no reason fired.
void PLIST_update_row_symbols(Orvik::PLIST_row* row);
// Text-component types 8, 10, 12 and 15 have an upper and a lower text.
bool PLIST_is_divided_symbol(int textComponentType);
// A copy of the first line of the symbol's first text block; null when it has none.
TEXT_s* PlistGetObjectText(Tag symbol);
// The first parts-list row that refers to the object (a symbol or a member); null for none.
Orvik::PLIST_row* PLIST_ask_row_of_symbol(Tag object);
// Appends the ID symbols of the parts list's part to the caller's array (allocated with the
// host's memory functions, grown geometrically, freed by the caller with SM_free) and answers
// the new count. A negative count, or a null array pointer, raises and leaves the array as it is.
int PlistAskIDSymbols(Orvik::PLIST* plist, int count, Tag** symbols);
