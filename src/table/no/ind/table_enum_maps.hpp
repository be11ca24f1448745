/*
 * Declares the automation side's numbering and the functions that carry values across to the
 * table's own enumerations and back. The numbers index the map tables in the implementation, so
 * changing one here means changing its table there too. Cell alignment and the formula increment
 * are worked out by calculation and text instead of a table. The builders keep the automation
 * values and call these maps when they read or write a preference record.
 */
#pragma once
#include "table/no/ind/tabnot_prefs.hpp"

// The automation interface's enumerations and the maps between them and the table's own.

enum JA_TABULAR_NOTE_STYLE_BUILDER_show_locked_deleted_row_method : int {
    // The table's counterparts are 1 to 4 in this same order.
    JA_TABULAR_NOTE_STYLE_BUILDER_show_locked_deleted_row_method_strikethru = 0,
    JA_TABULAR_NOTE_STYLE_BUILDER_show_locked_deleted_row_method_blank = 1,
    JA_TABULAR_NOTE_STYLE_BUILDER_show_locked_deleted_row_method_remove = 2,
    JA_TABULAR_NOTE_STYLE_BUILDER_show_locked_deleted_row_method_ordinary = 3,
};
// The order differs from the table's, where none is 0, above 1 and below 2; convert through the
// maps and not by a cast.
enum JA_TABLE_SECTION_STYLE_BUILDER_location_of_header : int {
    JA_TABLE_SECTION_STYLE_BUILDER_location_of_header_above = 0,
    JA_TABLE_SECTION_STYLE_BUILDER_location_of_header_below = 1,
    JA_TABLE_SECTION_STYLE_BUILDER_location_of_header_none = 2,
};
// Left and right become 1 and 2, up 4, down 5 and next sheet 3, so the table's order is not the
// one listed here.
enum JA_TABLE_SECTION_STYLE_BUILDER_continuation_property_type : int {
    JA_TABLE_SECTION_STYLE_BUILDER_continuation_property_type_left = 0,
    JA_TABLE_SECTION_STYLE_BUILDER_continuation_property_type_right = 1,
    JA_TABLE_SECTION_STYLE_BUILDER_continuation_property_type_up = 2,
    JA_TABLE_SECTION_STYLE_BUILDER_continuation_property_type_down = 3,
    JA_TABLE_SECTION_STYLE_BUILDER_continuation_property_type_next_sheet = 4,
};
// Counted from 0 here and from 1 in the table, row by row from the top left.
enum JA_TABLE_SECTION_STYLE_BUILDER_alignment_position_type : int {
    JA_TABLE_SECTION_STYLE_BUILDER_alignment_position_type_top_left = 0,
    JA_TABLE_SECTION_STYLE_BUILDER_alignment_position_type_top_right = 1,
    JA_TABLE_SECTION_STYLE_BUILDER_alignment_position_type_bottom_left = 2,
    JA_TABLE_SECTION_STYLE_BUILDER_alignment_position_type_bottom_right = 3,
};
// These three numbers are the same on the table's side.
enum JA_TABLE_SECTION_STYLE_BUILDER_display_continuation_note_type : int {
    JA_TABLE_SECTION_STYLE_BUILDER_display_continuation_note_type_none = 0,
    JA_TABLE_SECTION_STYLE_BUILDER_display_continuation_note_type_above = 1,
    JA_TABLE_SECTION_STYLE_BUILDER_display_continuation_note_type_below = 2,
};
// 1 Text to 24 Custom, in the order of the table's formats.
enum JA_TABLE_CELL_STYLE_BUILDER_format_type : int {
    // Just the two ends are named. The fixed int underlying type lets the values between them be
    // held through a cast, and the map accepts 2 to 23 like the ends.
    JA_TABLE_CELL_STYLE_BUILDER_format_type_text = 1,
    JA_TABLE_CELL_STYLE_BUILDER_format_type_custom = 24,
};
// The numbers equal the table's; 3 and above, or a negative value, are refused by the map.
enum JA_TABLE_CELL_STYLE_BUILDER_zero_display_type : int {
    JA_TABLE_CELL_STYLE_BUILDER_zero_display_type_zero = 0,
    JA_TABLE_CELL_STYLE_BUILDER_zero_display_type_dash = 1,
    JA_TABLE_CELL_STYLE_BUILDER_zero_display_type_empty = 2,
};
// 0 All, 1 Left, 2 Top, 3 Right, 4 Bottom, 5 Middle, 6 Center.
enum JA_TABLE_CELL_STYLE_BUILDER_border_location_type : int {
    // The five values between the ends have no enumerator and are written as casts from int.
    JA_TABLE_CELL_STYLE_BUILDER_border_location_type_all = 0,
    JA_TABLE_CELL_STYLE_BUILDER_border_location_type_center = 6,
};
// 1 TopLeft to 9 BottomRight, row by row.
enum JA_TABLE_CELL_STYLE_BUILDER_text_alignment_type : int {
    // Three columns to a row: 1 to 3 are the top row, 4 to 6 the middle and 7 to 9 the bottom.
    JA_TABLE_CELL_STYLE_BUILDER_text_alignment_type_top_left = 1,
    JA_TABLE_CELL_STYLE_BUILDER_text_alignment_type_bottom_right = 9,
};

namespace Orvik::Error {
// An automation value without a table counterpart, or the reverse.
inline constexpr int JAX_ERR_BAD_ENUMERATION = 3655004;
}  // namespace Orvik::Error

// Each map-from turns an automation value into the table's, each map-to the reverse; a value
// outside the map raises JAX_ERR_BAD_ENUMERATION.
Orvik::Table::Note::LockedDeletedRowMethod
JAX_TABULAR_NOTE_map_from_JA_show_locked_deleted_row_method(
    JA_TABULAR_NOTE_STYLE_BUILDER_show_locked_deleted_row_method value);
// Finds the position of the table's value in the same map the forward direction uses, so the two
// stay in step when an entry changes.
JA_TABULAR_NOTE_STYLE_BUILDER_show_locked_deleted_row_method
JAX_TABULAR_NOTE_map_to_JA_show_locked_deleted_row_method(
    Orvik::Table::Note::LockedDeletedRowMethod value);

TABNOT_header_location_t JAX_TABLE_SECTION_map_from_JA_header_location(
    JA_TABLE_SECTION_STYLE_BUILDER_location_of_header value);
// Table value 0 comes back as 2, the automation value for none.
JA_TABLE_SECTION_STYLE_BUILDER_location_of_header JAX_TABLE_SECTION_map_to_JA_header_location(
    TABNOT_header_location_t value);
TABNOT_overflow_direction_t JAX_TABLE_SECTION_map_from_JA_continuation_property(
    JA_TABLE_SECTION_STYLE_BUILDER_continuation_property_type value);
// Table value 3 comes back as next sheet and 5 as down.
JA_TABLE_SECTION_STYLE_BUILDER_continuation_property_type
JAX_TABLE_SECTION_map_to_JA_continuation_property(TABNOT_overflow_direction_t value);
TABNOT_attach_point_t JAX_TABLE_SECTION_map_from_JA_alignment_position(
    JA_TABLE_SECTION_STYLE_BUILDER_alignment_position_type value);
JA_TABLE_SECTION_STYLE_BUILDER_alignment_position_type
JAX_TABLE_SECTION_map_to_JA_alignment_position(TABNOT_attach_point_t value);
Orvik::Table::Note::DisplayContinuationNote JAX_TABLE_SECTION_map_from_JA_display_continuation_note(
    JA_TABLE_SECTION_STYLE_BUILDER_display_continuation_note_type value);
JA_TABLE_SECTION_STYLE_BUILDER_display_continuation_note_type
JAX_TABLE_SECTION_map_to_JA_display_continuation_note(
    Orvik::Table::Note::DisplayContinuationNote value);

// Takes 1 to 24 and answers the same number; there is no default for an unknown format, it raises.
int JAX_TABLE_CELL_map_from_JA_format(
    JA_TABLE_CELL_STYLE_BUILDER_format_type value);  // TABNOT_format_t
JA_TABLE_CELL_STYLE_BUILDER_format_type JAX_TABLE_CELL_map_to_JA_format(int value);
TABNOT_zero_display_t JAX_TABLE_CELL_map_from_JA_zero_display(
    JA_TABLE_CELL_STYLE_BUILDER_zero_display_type value);
JA_TABLE_CELL_STYLE_BUILDER_zero_display_type JAX_TABLE_CELL_map_to_JA_zero_display(
    TABNOT_zero_display_t value);
// Covers 0 to 6, including the values without an enumerator.
Orvik::Table::Note::TableCellBorderLocation JAX_TABLE_CELL_map_from_JA_border_location(
    JA_TABLE_CELL_STYLE_BUILDER_border_location_type value);
JA_TABLE_CELL_STYLE_BUILDER_border_location_type JAX_TABLE_CELL_map_to_JA_border_location(
    Orvik::Table::Note::TableCellBorderLocation value);

// Never fail: an alignment outside 1..9 gives top left.
void JAX_TABLE_CELL_map_from_JA_text_alignment(
    JA_TABLE_CELL_STYLE_BUILDER_text_alignment_type alignment, TABNOT_just_t* horizontal,
    TABNOT_just_t* vertical);
// A vertical value other than middle or bottom counts as top, and a horizontal one other than
// center or right as left.
JA_TABLE_CELL_STYLE_BUILDER_text_alignment_type JAX_TABLE_CELL_map_to_JA_text_alignment(
    TABNOT_just_t horizontal, TABNOT_just_t vertical);
// The increment of a formula cell, as its formula suffix ("*1.050000" for 5 %, "+2.000000" for 2).
void JAX_TABLE_CELL_map_from_JA_increment_value_and_is_percentage(double value, bool isPercentage,
                                                                  bool isAFormula,
                                                                  TABNOT_cell_prefs_t* prefs);
// Writes nothing when a pointer is null, and just the formula flag for a cell that is no formula,
// so initialise the other two before the call. A suffix without a plus or star gives 0 with the
// percentage flag set.
void JAX_TABLE_CELL_map_to_JA_increment_value_and_is_percentage(const TABNOT_cell_prefs_t* prefs,
                                                                double* value, bool* isPercentage,
                                                                bool* isAFormula);
