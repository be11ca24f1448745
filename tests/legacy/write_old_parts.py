#!/usr/bin/env python3
"""Writes the part files of earlier releases that the legacy tests load.

Old tabular notes ("TABNOT" 2, "TABNOT_XESS" 1), reports ("PLIST" 1 with their records) and parts
lists of the release before this one ("Orvik::PLIST" 17, with their old link lists) are written
attribute by attribute from their classes' attribute tables; the files go to tests/legacy/parts/
and to the fuzz corpus.
`--check` compares instead of writing and fails on any difference.
"""
import argparse
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
OUT_DIRS = [ROOT / "tests" / "legacy" / "parts", ROOT / "fuzz" / "corpus"]

# Type words of the object file: low 16 bits the type code, high 16 the count.
LOGICAL, CHAR, INT, LINK, REAL4, REAL8 = 0, 2, 3, 4, 5, 6
BYTE, TAG, STRING, LINK_LIST = 7, 9, 16, 18
VARIABLE = 0xFFFF

# (class line name, schema, class number) of every class an old note's objects use.
CLASSES = {
    "entity": ("Orvik::RM_displayable_entity", "Orvik::RM", 2000),
    "annotation": ("Orvik::ANNOT_annotation", "Orvik::ANNOT", 2000),
    "pmtext": ("Orvik::PMTEXT", "Orvik::ANNOT", 3000),
    "note": ("TABNOT_entity", "TABNOT", 1000),
    "cell": ("TABNOT_cell", "TABNOT", 2000),
    "client": ("TABNOT_xess_client_object", "TABNOT_XESS", 1000),
    "report": ("PLIST", "PLIST", 1000),
    "entry": ("PLIST_entry", "PLIST_OLD", 2000),
    "record_list": ("Orvik::RM_record_list", "Orvik::RM_RECORD", 1000),
    "record": ("Orvik::RM_record", "Orvik::RM_RECORD", 2000),
    "back_reference": ("Orvik::RM_back_reference", "Orvik::RM_RECORD", 2100),
    "stored_note": ("Orvik::RM_legacy_note", "Orvik::RM_NOTE", 1000),
    "rpmods": ("Orvik::RPMODS", "Orvik::RM_RECORD", 1055654),
    "rpflds": ("Orvik::RPFLDS", "Orvik::RM_RECORD", 1776510),
    "rpmemb": ("Orvik::RPMEMB", "Orvik::RM_RECORD", 135095271),
    "drawing": ("Orvik::DWG_drawing", "Orvik::DWG", 1000),
    "view": ("Orvik::VIEW_base", "Orvik::VIEW", 1000),
    "user_attribute": ("Orvik::RM_user_attribute", "Orvik::RM_ATTR", 1000),
    "user_attribute_set": ("Orvik::RM_user_attribute_set", "Orvik::RM_ATTR", 2000),
    "es_matrix": ("Orvik::ES_matrix", "Orvik::RM", 5000),
    "occ_part_occurrence": ("Orvik::OCC_part_occurrence", "Orvik::OCC", 1000),
    "idsymbol": ("Orvik::Annot::IdSymbol", "Orvik::ANNOT", 2400),
    "circleidsymbol": ("Orvik::Annot::CircleIdSymbol", "Orvik::ANNOT", 2421),
    "parts_list": ("Orvik::PLIST", "Orvik::PLIST", 1000),
    "plist_row": ("Orvik::PLIST_row", "Orvik::PLIST", 2000),
    "plist_col": ("Orvik::PLIST_col", "Orvik::PLIST", 3000),
    "plist_general_col": ("Orvik::PLIST_general_col", "Orvik::PLIST", 4000),
    "plist_qty_col": ("Orvik::PLIST_qty_col", "Orvik::PLIST", 5000),
    "plist_callout_col": ("Orvik::PLIST_callout_col", "Orvik::PLIST", 6000),
    "plist_cell": ("Orvik::PLIST_cell", "Orvik::PLIST", 7000),
    "plist_root": ("Orvik::PLIST_root", "Orvik::PLIST", 8000),
    "tabnot": ("Orvik::TABNOT", "Orvik::TABNOT", 1000),
    "tabnot_section": ("Orvik::TABNOT_section", "Orvik::TABNOT", 2000),
    "tabnot_array": ("Orvik::TABNOT_array", "Orvik::TABNOT", 3000),
    "tabnot_row": ("Orvik::TABNOT_row", "Orvik::TABNOT", 4000),
    "tabnot_col": ("Orvik::TABNOT_col", "Orvik::TABNOT", 5000),
    "tabnot_cell": ("Orvik::TABNOT_cell", "Orvik::TABNOT", 6000),
    "tabnot_root": ("Orvik::TABNOT_root", "Orvik::TABNOT", 9000),
}

# name, number, type code, count (0 one value, n fixed, VARIABLE)
NOTE_ATTRIBUTES = [
    ("start_row", 1001, INT, 0), ("start_col", 1002, INT, 0), ("nm_rows", 1003, INT, 0),
    ("nm_cols", 1004, INT, 0), ("nm_alloc_rows", 1005, INT, 0), ("nm_alloc_cols", 1006, INT, 0),
    ("tabnote_range", 1007, INT, 4), ("aspect_ratio", 1008, REAL8, 0),
    ("left_border_space_factor", 1009, REAL8, 0), ("top_border_space_factor", 1010, REAL8, 0),
    ("table_border_type", 1011, INT, 0), ("border_width", 1012, REAL8, 0),
    ("use_title_cell", 1013, LOGICAL, 0), ("title_cell", 1014, INT, 2),
    ("use_grid_lines", 1015, LOGICAL, 0), ("use_vert_grid_lines", 1016, LOGICAL, 0),
    ("use_horiz_grid_lines", 1017, LOGICAL, 0), ("use_col_hdr_grid_lines", 1018, LOGICAL, 0),
    ("use_row_hdr_grid_lines", 1019, LOGICAL, 0), ("auto_size_cells", 1020, LOGICAL, 0),
    ("row_heights", 1021, REAL8, VARIABLE), ("col_widths", 1022, REAL8, VARIABLE),
    ("max_text_heights", 1023, REAL8, VARIABLE), ("max_text_widths", 1024, REAL8, VARIABLE),
    ("cells", 1025, LINK, VARIABLE), ("text_font_map", 1026, INT, 8),
    ("text_size_map", 1027, REAL8, 6),
]
CELL_ATTRIBUTES = [
    ("client_object", 2001, LINK, 0), ("origin", 2002, REAL8, 3), ("zt_font", 2003, INT, 0),
    ("zt_text_height", 2004, REAL8, 0), ("horiz_just", 2005, INT, 0), ("vert_just", 2006, INT, 0),
    ("text_angle", 2007, REAL8, 0), ("is_vertical", 2008, LOGICAL, 0),
    ("strikethru", 2009, LOGICAL, 0), ("is_bold", 2010, LOGICAL, 0),
    ("is_italic", 2011, LOGICAL, 0), ("is_underlined", 2012, LOGICAL, 0),
    ("is_wrapped", 2013, LOGICAL, 0), ("is_hidden", 2014, LOGICAL, 0),
    ("text_position", 2015, REAL8, 3), ("overall_text_height", 2016, REAL8, 0),
    ("overall_text_width", 2017, REAL8, 0), ("display_at_bottom", 2018, LOGICAL, 0),
    ("display_at_right", 2019, LOGICAL, 0),
]
CLIENT_ATTRIBUTES = [
    ("eval_string", 1001, STRING, 0), ("format", 1002, INT, 0),
    ("eval_dec_places", 1003, INT, 0), ("is_a_formula", 1004, LOGICAL, 0),
]
ENTITY_ATTRIBUTES = [
    ("layer", 2001, INT, 0), ("color", 2002, INT, 0), ("font", 2003, INT, 0),
    ("width", 2004, INT, 0), ("blanked", 2005, LOGICAL, 0), ("matrix", 2006, REAL8, 9),
]
ANNOTATION_ATTRIBUTES = [
    ("origin", 2001, REAL8, 3), ("algorithm_version", 2002, INT, 0),
    ("leader_count", 2003, INT, 0), ("text_to_line_distance", 2004, REAL8, 0),
]
# Records of a report: one list per record type, naming its records in order.
RECORD_LIST_ATTRIBUTES = [("owner", 1001, LINK, 0), ("type", 1002, INT, 0),
                          ("records", 1003, LINK, VARIABLE)]
RECORD_ATTRIBUTES = [("values", 2001, INT, VARIABLE), ("link", 2002, LINK, 0)]
RPMODS_ATTRIBUTES = [("spcfac", 1, REAL8, 0), ("hmode", 2, INT, 0), ("idmode", 3, INT, 0),
                     ("cgen", 4, INT, 0), ("smode", 5, INT, 0), ("stitle", 6, STRING, 0),
                     ("bmode", 7, INT, 0)]
RPFLDS_ATTRIBUTES = [("frmt", 1, STRING, 0), ("atitle", 2, STRING, 0), ("ftype", 3, INT, 0),
                     ("cwidth", 4, INT, 0), ("lin1", 5, STRING, 0), ("lin2", 6, STRING, 0)]
RPMEMB_ATTRIBUTES = [("rplnk", 1, LINK, 0), ("iqty", 2, INT, 0), ("rqty", 3, REAL8, 0),
                     ("sqty", 4, STRING, 0), ("frozen", 5, INT, 0)]
STORED_NOTE_ATTRIBUTES = [("origin", 1, REAL8, 3), ("note_matrix", 2, REAL8, 9),
                          ("alignment_position", 3, INT, 0), ("has_text_sizes", 4, LOGICAL, 0),
                          ("text_sizes", 5, REAL8, 3), ("font", 6, INT, 0),
                          ("line_space", 7, REAL8, 0), ("gap_factor", 8, REAL8, 0),
                          ("box", 9, REAL8, VARIABLE)]
# Record-type codes of the host's table (index + 1, but for the few it moved).
MODES_TYPE, FIELD_TYPE, DISPLAY_TYPE, MEMBER_TYPE, BACK_TYPE = 438, 439, 445, 1599, 1600
PMTEXT_ATTRIBUTES = [("pm_string", 3001, STRING, 0), ("algorithm_version", 3002, INT, 0)]
# A drawing sheet and its own view; the view lists the entities drawn in it.
DRAWING_ATTRIBUTES = [("name", 1001, STRING, 0), ("size", 1002, REAL8, 2), ("scale", 1003, REAL8, 2),
                      ("units", 1004, INT, 0), ("projection", 1005, INT, 0),
                      ("number", 1006, STRING, 0), ("revision", 1007, STRING, 0),
                      ("view", 1008, LINK, 0)]
# User attributes: a set per carrying object naming its attributes in order.
USER_ATTRIBUTE_ATTRIBUTES = [("title", 1001, STRING, 0), ("type", 1002, INT, 0),
                             ("number", 1003, REAL8, 0), ("text", 1004, STRING, 0)]
USER_ATTRIBUTE_SET_ATTRIBUTES = [("carrier", 2001, LINK, 0), ("attributes", 2002, LINK, VARIABLE)]
ATTR_STRING = 4
VIEW_ATTRIBUTES = [("name", 1001, STRING, 0), ("matrix", 1002, REAL8, 9), ("clip", 1003, REAL8, 4),
                   ("drawing", 1004, LINK, 0), ("position", 1005, REAL8, 2),
                   ("scale", 1006, REAL8, 0), ("dependents", 1007, LINK, VARIABLE)]

# The current parts list and table classes, attribute numbers counted from the class number
# (the callout column's 3002 and 3003 retired long before).
ES_MATRIX_ATTRIBUTES = [("values", 5001, REAL8, 9), ("kind", 5002, INT, 0)]
IDSYMBOL_ATTRIBUTES = [("symbol_type", 2401, INT, 0), ("size", 2402, REAL8, 0),
                       ("text_angle", 2403, REAL8, 0), ("alignment", 2404, INT, 0),
                       ("leader_orientation", 2405, INT, 0), ("assoc_origin", 2406, LINK, 0),
                       ("assoc_offset", 2407, REAL8, 2), ("assoc_views", 2408, LINK, VARIABLE),
                       ("assoc_geometry", 2409, LINK, VARIABLE),
                       ("block_types", 2410, INT, VARIABLE),
                       ("block_texts", 2411, STRING, VARIABLE),
                       ("block_char_sizes", 2412, REAL8, VARIABLE),
                       ("leaders", 2413, LINK, VARIABLE), ("m_applicationData", 2414, LINK, 0)]
PARTS_LIST_ATTRIBUTES = [("selected_members", 1001, LINK_LIST, VARIABLE),
                         ("deselected_members", 1002, LINK_LIST, VARIABLE),
                         ("selected_subassemblies", 1003, LINK_LIST, VARIABLE),
                         ("deselected_subassemblies", 1004, LINK_LIST, VARIABLE),
                         ("obsolete_views", 1005, LINK_LIST, VARIABLE),
                         ("configuration", 1006, LINK, 0), ("master_model", 1007, LOGICAL, 0),
                         ("top_level_only", 1008, LOGICAL, 0), ("leaves_only", 1009, LOGICAL, 0),
                         ("pre_qj2_plist_note", 1010, TAG, 0), ("grow_direction", 1011, BYTE, 0),
                         ("ldr_method", 1012, BYTE, 0),
                         ("create_new_rows_as_locked", 1013, LOGICAL, 0),
                         ("initial_callout_field", 1014, STRING, 0),
                         ("callout_increment", 1015, INT, 0), ("symbol_type", 1016, BYTE, 0),
                         ("main_symbol_text", 1017, STRING, 0),
                         ("ref_symbol_text", 1018, STRING, 0),
                         ("characters_to_skip", 1019, STRING, 0),
                         ("auto_update", 1020, LOGICAL, 0), ("sort_on_update", 1021, LOGICAL, 0),
                         ("highlight_manual_text", 1022, LOGICAL, 0),
                         ("callout_suffix", 1023, STRING, 0),
                         ("symbol_leader_type", 1024, BYTE, 0), ("views", 1025, LINK, VARIABLE),
                         ("m_plistUpgradeData", 1026, INT, 0), ("m_outOfDate", 1027, LOGICAL, 0),
                         ("m_protected", 1028, LOGICAL, 0),
                         ("m_allowManualRows", 1029, LOGICAL, 0),
                         ("m_routingBomFlags", 1030, INT, 0),
                         ("m_calloutGroup", 1031, LINK, VARIABLE)]
PLIST_ROW_ATTRIBUTES = [("members", 2001, LINK_LIST, VARIABLE), ("parent", 2002, LINK, 0),
                        ("obsolete_main_symbols", 2003, LINK_LIST, VARIABLE),
                        ("obsolete_reference_symbols", 2004, LINK_LIST, VARIABLE),
                        ("callout_index", 2005, INT, 0), ("locked", 2006, LOGICAL, 0),
                        ("manually_removed", 2007, LOGICAL, 0), ("manual", 2008, LOGICAL, 0),
                        ("blanked", 2009, LOGICAL, 0),
                        ("display_with_strike_thru", 2010, LOGICAL, 0),
                        ("unannotated_views", 2011, LINK, VARIABLE),
                        ("main_symbols", 2012, LINK, VARIABLE),
                        ("reference_symbols", 2013, LINK, VARIABLE)]
PLIST_COL_ATTRIBUTES = [("is_key_field", 3001, LOGICAL, 0), ("cell_prefs_cell", 3004, LINK, 0),
                        ("default_string", 3005, STRING, 0), ("m_protectCells", 3006, LOGICAL, 0)]
PLIST_QTY_COL_ATTRIBUTES = [("parent_occ", 5001, LINK, 0)]
PLIST_CELL_ATTRIBUTES = [("cell_text", 7001, STRING, 0), ("alternate_cell_text", 7002, STRING, 0),
                         ("blanked", 7003, LOGICAL, 0)]
PLIST_ROOT_ATTRIBUTES = [("grow_direction", 8001, BYTE, 0), ("ldr_method", 8002, BYTE, 0),
                         ("create_new_rows_as_locked", 8003, LOGICAL, 0),
                         ("initial_callout_field", 8004, STRING, 0),
                         ("callout_increment", 8005, INT, 0), ("symbol_type", 8006, BYTE, 0),
                         ("main_symbol_text", 8007, STRING, 0),
                         ("ref_symbol_text", 8008, STRING, 0),
                         ("characters_to_skip", 8009, STRING, 0),
                         ("auto_update", 8010, LOGICAL, 0), ("sort_on_update", 8011, LOGICAL, 0),
                         ("highlight_manual_text", 8012, LOGICAL, 0),
                         ("manual_text_color", 8013, INT, 0), ("callout_suffix", 8014, STRING, 0),
                         ("symbol_leader_type", 8015, BYTE, 0), ("m_protected", 8016, LOGICAL, 0),
                         ("m_allowManualRows", 8017, LOGICAL, 0)]
TABNOT_ATTRIBUTES = [("sections", 1001, LINK, VARIABLE), ("rows", 1002, LINK, VARIABLE),
                     ("cols", 1003, LINK, VARIABLE), ("header_rows", 1004, LINK, VARIABLE),
                     ("header_location", 1005, INT, 0), ("max_height", 1006, REAL4, 0),
                     ("overflow_direction", 1007, BYTE, 0), ("overflow_spacing", 1008, REAL4, 0),
                     ("attach_point", 1009, BYTE, 0),
                     ("use_double_width_border", 1010, LOGICAL, 0),
                     ("border_width", 1011, REAL4, 0), ("start_row", 1012, INT, 0),
                     ("start_col", 1013, INT, 0), ("border_space_factor", 1014, REAL4, 0),
                     ("out_of_date", 1015, LOGICAL, 0), ("update_flags", 1016, INT, 0),
                     ("horiz_border_space_factor", 1017, REAL4, 0),
                     ("vert_border_space_factor", 1018, REAL4, 0),
                     ("m_lockTableContents", 1019, LOGICAL, 0),
                     ("m_lockTableFormat", 1020, LOGICAL, 0), ("m_ldrMethod", 1021, BYTE, 0),
                     ("m_automaticUpdate", 1022, LOGICAL, 0),
                     ("m_displayContinuationNote", 1023, BYTE, 0),
                     ("m_continuationNoteString", 1024, STRING, 0),
                     ("m_lockedFormatFromTemplate", 1025, LOGICAL, 0),
                     ("m_outOfDateFlag", 1026, LOGICAL, 0),
                     ("m_lockedContentFromTemplate", 1027, LOGICAL, 0)]
TABNOT_SECTION_ATTRIBUTES = [("rows", 2001, LINK, VARIABLE), ("cols", 2002, LINK, VARIABLE),
                             ("col_header_line_display", 2003, INT, VARIABLE),
                             ("header_location", 2004, INT, 0), ("max_height", 2005, REAL4, 0),
                             ("overflow_direction", 2006, BYTE, 0),
                             ("overflow_spacing", 2007, REAL4, 0), ("attach_point", 2008, BYTE, 0),
                             ("use_double_width_border", 2009, LOGICAL, 0),
                             ("border_width", 2010, REAL4, 0),
                             ("saved_origin_delta", 2011, REAL8, 2),
                             ("m_displayContinuationNote", 2012, BYTE, 0),
                             ("m_continuationNoteString", 2013, STRING, 0)]
TABNOT_ARRAY_ATTRIBUTES = [("items", 3001, LINK, VARIABLE), ("vla_index", 3002, INT, 0)]
TABNOT_ROW_ATTRIBUTES = [("vla_local_index", 4001, INT, 0), ("height", 4002, REAL4, 0),
                         ("grid_y", 4003, REAL4, 0), ("header_line_display", 4004, INT, 3),
                         ("has_resized", 4005, LOGICAL, 0), ("m_locked", 4006, LOGICAL, 0),
                         ("m_manuallyRemoved", 4007, LOGICAL, 0), ("m_blanked", 4008, LOGICAL, 0),
                         ("m_strikethru", 4009, LOGICAL, 0),
                         ("m_isLockedFromTemplate", 4010, LOGICAL, 0)]
TABNOT_COL_ATTRIBUTES = [("width", 5001, REAL4, 0), ("grid_x", 5002, REAL4, 0),
                         ("has_resized", 5003, LOGICAL, 0), ("sort_index", 5004, INT, 0),
                         ("sort_direction", 5005, INT, 0)]
TABNOT_CELL_ATTRIBUTES = [("merged_cell_children", 6001, LINK, VARIABLE),
                          ("is_temp_merge_child", 6002, LOGICAL, 0),
                          ("has_updated", 6003, LOGICAL, 0), ("eval_string", 6004, STRING, 0),
                          ("text_font", 6005, INT, 0), ("text_height", 6006, REAL4, 0),
                          ("text_aspect_ratio", 6007, REAL4, 0), ("horiz_just", 6008, BYTE, 0),
                          ("vert_just", 6009, BYTE, 0), ("text_angle", 6010, REAL4, 0),
                          ("text_slant", 6011, REAL4, 0), ("is_vertical", 6012, LOGICAL, 0),
                          ("strikethru", 6013, LOGICAL, 0), ("line_space_factor", 6014, REAL4, 0),
                          ("char_space_factor", 6015, REAL4, 0),
                          ("fit_methods", 6016, BYTE, VARIABLE), ("is_hidden", 6017, LOGICAL, 0),
                          ("text_color", 6018, INT, 0), ("text_density", 6019, BYTE, 0),
                          ("format", 6020, CHAR, 0), ("precision", 6021, BYTE, 0),
                          ("is_a_formula", 6022, LOGICAL, 0), ("zero_display", 6023, INT, 0),
                          ("bottom_line_cfw", 6024, INT, 3), ("right_line_cfw", 6025, INT, 3),
                          ("prefix", 6026, STRING, 0), ("suffix", 6027, STRING, 0),
                          ("url", 6028, STRING, 0), ("text_position", 6029, REAL4, 3),
                          ("formula_suffix", 6030, STRING, 0), ("m_protected", 6031, LOGICAL, 0),
                          ("m_blanked", 6032, LOGICAL, 0)]
TABNOT_ROOT_ATTRIBUTES = [("header_location", 9001, INT, 0), ("max_height", 9002, REAL4, 0),
                          ("overflow_direction", 9003, BYTE, 0),
                          ("overflow_spacing", 9004, REAL4, 0), ("attach_point", 9005, BYTE, 0),
                          ("use_double_width_border", 9006, LOGICAL, 0),
                          ("border_width", 9007, REAL4, 0), ("text_font", 9008, INT, 0),
                          ("text_height", 9009, REAL8, 0), ("text_aspect_ratio", 9010, REAL8, 0),
                          ("horiz_just", 9011, BYTE, 0), ("vert_just", 9012, BYTE, 0),
                          ("text_angle", 9013, REAL8, 0), ("text_slant", 9014, REAL8, 0),
                          ("is_vertical", 9015, LOGICAL, 0), ("strikethru", 9016, LOGICAL, 0),
                          ("line_space_factor", 9017, REAL8, 0),
                          ("char_space_factor", 9018, REAL8, 0),
                          ("fit_methods", 9019, BYTE, VARIABLE), ("is_hidden", 9020, LOGICAL, 0),
                          ("text_color", 9021, INT, 0), ("text_density", 9022, BYTE, 0),
                          ("format", 9023, CHAR, 0), ("precision", 9024, BYTE, 0),
                          ("is_a_formula", 9025, LOGICAL, 0), ("zero_display", 9026, INT, 0),
                          ("bottom_line_cfw", 9027, INT, 3), ("right_line_cfw", 9028, INT, 3),
                          ("url", 9029, STRING, 0), ("clipboard_objects", 9030, LINK, VARIABLE),
                          ("nm_clipboard_cols", 9031, INT, 0), ("prefix", 9032, STRING, 0),
                          ("suffix", 9033, STRING, 0), ("formula_suffix", 9034, STRING, 0),
                          ("clipboard_members", 9035, TAG, VARIABLE),
                          ("m_protected", 9036, LOGICAL, 0),
                          ("m_lockTableContents", 9037, LOGICAL, 0),
                          ("m_lockTableFormat", 9038, LOGICAL, 0), ("m_ldrMethod", 9039, BYTE, 0),
                          ("m_automaticUpdate", 9040, LOGICAL, 0),
                          ("m_displayContinuationNote", 9041, BYTE, 0),
                          ("m_continuationNoteString", 9042, STRING, 0)]
# Present only where an object holds them.
OPTIONAL = {"obsolete_views", "obsolete_main_symbols", "obsolete_reference_symbols"}
IDENTITY = [1, 0, 0, 0, 1, 0, 0, 0, 1]


def real(value):
    # The shortest exact form: 0x1.cp+1, not 0x1.c000000000000p+1.
    mantissa, exponent = float(value).hex().split("p")
    if "." in mantissa:
        mantissa = mantissa.rstrip("0").rstrip(".")
    return f"{mantissa}p{exponent}"


def quote(text):
    out = ['"']
    for ch in text.encode("utf-8"):
        c = chr(ch)
        if c in '\\"':
            out.append("\\" + c)
        elif c == "\n":
            out.append("\\n")
        elif ch < 0x20 or ch == 0x7F:
            out.append(f"\\x{ch:02X}")
        else:
            out.append(c)
    out.append('"')
    return "".join(out)


class Part:
    """The objects of one part file, numbered in the order they are added."""

    def __init__(self, name, release, schemas, file=None):
        self.name, self.release, self.schemas = name, release, schemas
        self.file = file or name
        self.objects = []

    def count(self):
        return len(self.objects)

    def add(self, kind, groups, complete=False):
        """complete: an attribute the groups do not give is written with its default value, as a
        file holds every attribute of its object."""
        self.objects.append((kind, groups, complete))
        return len(self.objects)

    def text(self):
        kinds = [k for k in CLASSES if any(k == o[0] or k in o[1] for o in self.objects)]
        local = {k: i + 1 for i, k in enumerate(kinds)}
        lines = ["gridmark-part 1", f"part {quote(self.name)} 0 {self.release}", "gridmark-objects 1"]
        lines += [f'schema "{s}" {v}' for s, v in sorted(self.schemas.items())]
        for k in kinds:
            name, schema, number = CLASSES[k]
            lines.append(f'class {local[k]} "{name}" "{schema}" {number}')
        for tag, (kind, groups, complete) in enumerate(self.objects, 1):
            lines.append(f"object {tag} {local[kind]}")
            for group, (table, values) in groups.items():
                for name, number, code, count in table:
                    if name in values:
                        value = values[name]
                    elif complete and name not in OPTIONAL:
                        value = self.default(name, code, count)
                    else:
                        continue
                    items = value if count else [value]
                    if count not in (0, VARIABLE) and len(items) != count:
                        raise ValueError(f"{name}: {count} values expected")
                    words = [self.word(code, v) for v in items]
                    type_word = f"{(count << 16) | code:08X}"
                    lines.append(" ".join([f"a {local[group]} {number} {type_word} {len(items)}"] + words))
            lines.append("end")
        lines.append("end-objects")
        return "\n".join(lines) + "\n"

    @staticmethod
    def default(name, code, count):
        if count == VARIABLE:
            return []
        if name == "matrix" and count == 9:
            return IDENTITY
        one = False if code == LOGICAL else 0.0 if code in (REAL4, REAL8) else \
            "" if code == STRING else 0
        return [one] * count if count else one

    @staticmethod
    def word(code, value):
        if code == LOGICAL:
            return "1" if value else "0"
        if code in (REAL4, REAL8):
            return real(value)
        if code == STRING:
            return quote(value)
        return str(int(value))


OLD_SCHEMAS = {"Orvik::RM": 1, "Orvik::ANNOT": 1, "TABNOT": 2, "TABNOT_XESS": 1}


def user_attributes(part, carrier, texts):
    """String attributes of the carrier, by title."""
    attributes = [part.add("user_attribute", {"user_attribute": (USER_ATTRIBUTE_ATTRIBUTES, {
        "title": title, "type": ATTR_STRING, "number": 0.0, "text": text})})
        for title, text in texts.items()]
    part.add("user_attribute_set", {"user_attribute_set": (USER_ATTRIBUTE_SET_ATTRIBUTES, {
        "carrier": carrier, "attributes": attributes})})


def client(part, eval_string="", fmt=0, places=0, formula=False):
    return part.add("client", {"client": (CLIENT_ATTRIBUTES, {
        "eval_string": eval_string, "format": fmt, "eval_dec_places": places,
        "is_a_formula": formula})})


def cell(part, text, client_tag=0, **style):
    values = {"client_object": client_tag, "origin": [0, 0, 0], "zt_font": style.get("font", 1),
              "zt_text_height": style.get("height", 3.5), "horiz_just": style.get("horiz", 1),
              "vert_just": style.get("vert", 1), "text_angle": 0.0,
              "text_position": [0, 0, 0], "overall_text_height": 0.0, "overall_text_width": 0.0}
    for flag in ("is_vertical", "strikethru", "is_bold", "is_italic", "is_underlined",
                 "is_wrapped", "is_hidden", "display_at_bottom", "display_at_right"):
        values[flag] = bool(style.get(flag, False))
    return part.add("cell", {
        "entity": (ENTITY_ATTRIBUTES, {"layer": 1, "color": 2, "font": 1, "width": 1, "blanked": False,
                                       "matrix": [1, 0, 0, 0, 1, 0, 0, 0, 1]}),
        "pmtext": (PMTEXT_ATTRIBUTES, {"pm_string": text, "algorithm_version": 0}),
        "cell": (CELL_ATTRIBUTES, values)})


def note(part, cells, rows, cols, alloc=None, heights=None, widths=None, origin=(10.0, 200.0, 0.0),
         matrix=(1, 0, 0, 0, 1, 0, 0, 0, 1), **settings):
    alloc_rows, alloc_cols = alloc or (rows, cols)
    values = {"start_row": 1, "start_col": 1, "nm_rows": rows, "nm_cols": cols,
              "nm_alloc_rows": alloc_rows, "nm_alloc_cols": alloc_cols,
              "tabnote_range": [-1, -1, -2, -2], "aspect_ratio": 1.0,
              "left_border_space_factor": 0.5, "top_border_space_factor": 0.5,
              "table_border_type": 2, "border_width": 0.0, "use_title_cell": False,
              "title_cell": [-3, -3], "use_grid_lines": True, "use_vert_grid_lines": True,
              "use_horiz_grid_lines": True, "use_col_hdr_grid_lines": True,
              "use_row_hdr_grid_lines": True, "auto_size_cells": False,
              "row_heights": list(heights or [8.0] * rows), "col_widths": list(widths or [30.0] * cols),
              "max_text_heights": [0.0] * rows, "max_text_widths": [0.0] * cols, "cells": cells,
              "text_font_map": [0] * 8, "text_size_map": [0.0] * 6}
    values.update(settings)
    return part.add("note", {
        "entity": (ENTITY_ATTRIBUTES, {"layer": 1, "color": 2, "font": 1, "width": 1,
                                       "blanked": False, "matrix": list(matrix)}),
        "annotation": (ANNOTATION_ATTRIBUTES, {"origin": list(origin), "algorithm_version": 0,
                                               "leader_count": 0, "text_to_line_distance": 0.0}),
        "note": (NOTE_ATTRIBUTES, values)})


def add_plain_note(part, origin=(10.0, 200.0, 0.0)):
    """Three rows of two columns: texts, a bold italic underlined cell, a wrapped one, one null
    entry; a title cell above the range."""
    cells = [cell(part, "TITLE", is_bold=True), 0,
             cell(part, "A1"), cell(part, "B1", is_bold=True, is_italic=True, is_underlined=True),
             cell(part, "A2", is_wrapped=True), 0]
    return note(part, cells, 3, 2, heights=[10.0, 8.0, 8.0], widths=[30.0, 40.0], origin=origin,
                tabnote_range=[2, -1, -2, -2], use_title_cell=True, title_cell=[1, 1])


def plain_note():
    part = Part("old_plain_note", "v18", OLD_SCHEMAS)
    add_plain_note(part)
    return part


def spreadsheet_note():
    """Two rows of two columns with spreadsheet clients: a formula, a format code, old
    reference texts of release v15 and a client that two cells share."""
    part = Part("old_spreadsheet_note", "v15", OLD_SCHEMAS)
    shared = client(part, "7", fmt=23, places=2)
    cells = [cell(part, '@EXPRVAL("d1")', client(part, "12.50", fmt=1, places=2)),
             cell(part, '@ZTATTR("PART" "MATERIAL")'),
             cell(part, "<x3.1@p2>", shared), cell(part, "=A1*2", shared)]
    note(part, cells, 2, 2)
    return part


def add_ranged_spreadsheet_note(part, origin):
    """Three rows of two columns of which the range shows the first two: values, a formula over
    them and a row left outside the range."""
    cells = [cell(part, "12", client(part, "12", fmt=3, places=0)),
             cell(part, "=A1*2", client(part, "24", fmt=3, places=0, formula=True)),
             cell(part, "LENGTH", client(part, "LENGTH", fmt=1)),
             cell(part, "5", client(part, "5", fmt=3, places=0)),
             cell(part, "hidden"), cell(part, "99", client(part, "99", fmt=3, places=0))]
    return note(part, cells, 3, 2, origin=origin, tabnote_range=[1, -1, 2, -2])


def entity_values(layer=1):
    return {"layer": layer, "color": 2, "font": 1, "width": 1, "blanked": False,
            "matrix": [1, 0, 0, 0, 1, 0, 0, 0, 1]}


def record_list(part, owner, record_type, records):
    return part.add("record_list", {"record_list": (RECORD_LIST_ATTRIBUTES, {
        "owner": owner, "type": record_type, "records": records})})


REPORT_SCHEMAS = {"Orvik::RM": 1, "PLIST": 1, "PLIST_OLD": 1, "Orvik::RM_RECORD": 1,
                  "Orvik::RM_NOTE": 1}


def add_report(part, origin=(10.0, 200.0, 0.0), names=None):
    """A report shown by a note: a callout, a name and a quantity field, two members that are old
    entries with their back references, one with an integer and one with a text quantity; with
    names, the entries carry them as their "PART NAME" attributes. Answers the note."""
    report = part.add("report", {"entity": (ENTITY_ATTRIBUTES, entity_values())})
    modes = part.add("rpmods", {
        "record": (RECORD_ATTRIBUTES, {"values": [], "link": 0}),
        "rpmods": (RPMODS_ATTRIBUTES, {"spcfac": 1.0, "hmode": 0, "idmode": 7, "cgen": 2,
                                       "smode": 0, "stitle": "", "bmode": 1})})
    fields = []
    for title, ftype, width, frmt, lin1 in [("CALLOUT", 0, 4, "C00I.2d", "ITEM"),
                                            ("PART NAME", 1, 12, "L00S.0s", "NAME"),
                                            ("QTY", 2, 4, "R00I.2d", "QTY")]:
        fields.append(part.add("rpflds", {
            "record": (RECORD_ATTRIBUTES, {"values": [], "link": 0}),
            "rpflds": (RPFLDS_ATTRIBUTES, {"frmt": frmt, "atitle": title, "ftype": ftype,
                                           "cwidth": width, "lin1": lin1, "lin2": ""})}))
    entries = [part.add("entry", {"entity": (ENTITY_ATTRIBUTES, entity_values())})
               for _ in range(2)]
    for entry, name in zip(entries, names or []):
        user_attributes(part, entry, {"PART NAME": name})
    members = []
    for k, (entry, iqty, sqty) in enumerate(zip(entries, [2, -1], ["", "3 m"]), 1):
        members.append(part.add("rpmemb", {
            "record": (RECORD_ATTRIBUTES, {"values": [], "link": 0}),
            "rpmemb": (RPMEMB_ATTRIBUTES, {"rplnk": entry, "iqty": iqty, "rqty": -1.0,
                                           "sqty": sqty, "frozen": 0})}))
        back = part.add("back_reference", {"record": (RECORD_ATTRIBUTES, {
            "values": [MEMBER_TYPE, k], "link": report})})
        record_list(part, entry, BACK_TYPE, [back])
    shown_by = part.add("stored_note", {
        "entity": (ENTITY_ATTRIBUTES, entity_values()),
        "stored_note": (STORED_NOTE_ATTRIBUTES, {
            "origin": list(origin), "note_matrix": [1, 0, 0, 0, 1, 0, 0, 0, 1],
            "alignment_position": 1, "has_text_sizes": True, "text_sizes": [5.0, 5.0, 0.6],
            "font": 1, "line_space": 1.0, "gap_factor": 1.0, "box": []})})
    display = part.add("record", {"record": (RECORD_ATTRIBUTES, {"values": [], "link": shown_by})})
    record_list(part, report, DISPLAY_TYPE, [display])
    record_list(part, report, MODES_TYPE, [modes])
    record_list(part, report, FIELD_TYPE, fields)
    record_list(part, report, MEMBER_TYPE, members)
    return shown_by


def report_part():
    part = Part("old_report", "v18", REPORT_SCHEMAS)
    add_report(part)
    return part


def sheet_part():
    """A drawing sheet showing an old plain note with a user attribute, an old spreadsheet note
    whose range leaves a row out, and a report through its note whose entries carry names."""
    part = Part("old_sheet", "v15", {**OLD_SCHEMAS, **REPORT_SCHEMAS, "Orvik::DWG": 1,
                                     "Orvik::VIEW": 1, "Orvik::RM_ATTR": 1})
    drawing = part.add("drawing", {"drawing": (DRAWING_ATTRIBUTES, {
        "name": "SHEET 1", "size": [297.0, 420.0], "scale": [1.0, 1.0], "units": 2,
        "projection": 3, "number": "1", "revision": "A", "view": part.count() + 2})})
    dependents = []
    part.add("view", {"view": (VIEW_ATTRIBUTES, {
        "name": "SHEET 1", "matrix": [1, 0, 0, 0, 1, 0, 0, 0, 1], "clip": [0, 0, 420.0, 297.0],
        "drawing": drawing, "position": [0, 0], "scale": 1.0, "dependents": dependents})})
    dependents.append(add_plain_note(part, origin=(20.0, 280.0, 0.0)))
    user_attributes(part, dependents[-1], {"DRAWN BY": "KT"})
    dependents.append(add_ranged_spreadsheet_note(part, origin=(20.0, 200.0, 0.0)))
    dependents.append(add_report(part, origin=(200.0, 280.0, 0.0), names=["BRACKET", "PIN"]))
    return part


SHOWN = (ENTITY_ATTRIBUTES, {"layer": 1})
HIDDEN = (ENTITY_ATTRIBUTES, {})


# The lettering and lines every cell of the older parts list carries, and each column's
# justification and format.
OLDER_CELL_LETTERING = {"text_font": 1, "text_height": 0.125,
                        "text_aspect_ratio": 0.6000000238418579, "line_space_factor": 1.0,
                        "char_space_factor": 1.0, "text_color": 1,
                        "bottom_line_cfw": [-1, 8, 3], "right_line_cfw": [-1, 8, 3]}
CALLOUT_COLUMN = {"horiz_just": 2, "vert_just": 2, "format": 3}
NAME_COLUMN = {"horiz_just": 1}
QTY_COLUMN = {"horiz_just": 2, "format": 3}


def older_cell(part, kind, column, pm_string=None, cell_text=None, **cell):
    """A cell of the older parts list: a parts-list cell (its cell text given or not) or a plain
    header cell; cell: what its own update left (has_updated, eval_string)."""
    pmtext = {"algorithm_version": 61} if pm_string is None else \
        {"pm_string": pm_string, "algorithm_version": 61}
    groups = {"entity": SHOWN, "pmtext": (PMTEXT_ATTRIBUTES, pmtext),
              "tabnot_cell": (TABNOT_CELL_ATTRIBUTES, {**OLDER_CELL_LETTERING, **column, **cell})}
    if kind == "plist_cell":
        groups["plist_cell"] = (PLIST_CELL_ATTRIBUTES, {} if cell_text is None else
                                {"cell_text": cell_text})
    part.add(kind, groups, complete=True)


def older_parts_list():
    """A parts list of the release before this one, as its last update left it: three component
    occurrences, two rows (the first with two main and one reference ID symbol in its old symbol
    lists), a view in the old view list, the old object token "$=" in a cell and in a column's
    default text. Objects are numbered in the order added; links name those numbers."""
    part = Part("ASSY", "qj2", {"Orvik::ANNOT": 1, "Orvik::OCC": 1, "Orvik::PLIST": 17,
                                "Orvik::RM": 1, "Orvik::TABNOT": 12, "Orvik::VIEW": 1},
                file="old_parts_list")
    # 1
    part.add("occ_part_occurrence", {"entity": HIDDEN}, complete=True)
    # 2
    part.add("occ_part_occurrence", {"entity": HIDDEN}, complete=True)
    # 3
    part.add("occ_part_occurrence", {"entity": HIDDEN}, complete=True)
    # 4
    part.add("parts_list", {
        "entity": SHOWN,
        "tabnot": (TABNOT_ATTRIBUTES, {"sections": [18], "rows": [19, 23], "cols": [8, 10, 12],
            "header_rows": [14], "horiz_border_space_factor": 0.5, "vert_border_space_factor": 0.5,
            "m_ldrMethod": 1, "m_automaticUpdate": True, "m_continuationNoteString": "CONTINUED"}),
        "parts_list": (PARTS_LIST_ATTRIBUTES, {"obsolete_views": [30], "grow_direction": 2,
            "ldr_method": 1, "initial_callout_field": "1", "callout_increment": 1,
            "auto_update": True, "callout_suffix": " (REF)", "m_allowManualRows": True}),
    }, complete=True)
    # 5
    part.add("es_matrix", {
        "es_matrix": (ES_MATRIX_ATTRIBUTES, {
            "values": [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0], "kind": 3}),
    }, complete=True)
    # 6
    part.add("plist_root", {
        "plist_root": (PLIST_ROOT_ATTRIBUTES, {"grow_direction": 2, "ldr_method": 1,
            "initial_callout_field": "1", "callout_increment": 1, "auto_update": True,
            "callout_suffix": " (REF)", "m_allowManualRows": True}),
    }, complete=True)
    # 7
    part.add("tabnot_root", {
        "tabnot_root": (TABNOT_ROOT_ATTRIBUTES, {"text_font": 1, "text_height": 0.125,
            "text_aspect_ratio": 0.6, "line_space_factor": 1.0, "char_space_factor": 1.0,
            "text_color": 1, "bottom_line_cfw": [-1, 8, 3], "right_line_cfw": [-1, 8, 3],
            "m_ldrMethod": 1, "m_automaticUpdate": True, "m_continuationNoteString": "CONTINUED"}),
    }, complete=True)
    # 8
    part.add("plist_callout_col", {
        "entity": SHOWN,
        "tabnot_array": (TABNOT_ARRAY_ATTRIBUTES, {"items": [20, 24]}),
        "tabnot_col": (TABNOT_COL_ATTRIBUTES, {"width": 20.0, "grid_x": 20.0,
            "sort_direction": 1}),
        "plist_col": (PLIST_COL_ATTRIBUTES, {"cell_prefs_cell": 9, "default_string": "$~C"}),
    }, complete=True)
    # 9
    older_cell(part, "plist_cell", CALLOUT_COLUMN)
    # 10
    part.add("plist_general_col", {
        "entity": SHOWN,
        "tabnot_array": (TABNOT_ARRAY_ATTRIBUTES, {"items": [21, 25], "vla_index": 1}),
        "tabnot_col": (TABNOT_COL_ATTRIBUTES, {"width": 40.0, "grid_x": 60.0,
            "sort_direction": 1}),
        "plist_col": (PLIST_COL_ATTRIBUTES, {"is_key_field": True, "cell_prefs_cell": 11,
            "default_string": "$="}),
    }, complete=True)
    # 11
    older_cell(part, "plist_cell", NAME_COLUMN)
    # 12
    part.add("plist_qty_col", {
        "entity": SHOWN,
        "tabnot_array": (TABNOT_ARRAY_ATTRIBUTES, {"items": [22, 26], "vla_index": 2}),
        "tabnot_col": (TABNOT_COL_ATTRIBUTES, {"width": 20.0, "grid_x": 80.0,
            "sort_direction": 1}),
        "plist_col": (PLIST_COL_ATTRIBUTES, {"cell_prefs_cell": 13, "default_string": "$~Q"}),
        "plist_qty_col": (PLIST_QTY_COL_ATTRIBUTES, {}),
    }, complete=True)
    # 13
    older_cell(part, "plist_cell", QTY_COLUMN)
    # 14
    part.add("tabnot_row", {
        "entity": SHOWN,
        "tabnot_array": (TABNOT_ARRAY_ATTRIBUTES, {"items": [15, 16, 17], "vla_index": -2}),
        "tabnot_row": (TABNOT_ROW_ATTRIBUTES, {"vla_local_index": -2, "height": 8.0,
            "header_line_display": [-1, 8, 3]}),
    }, complete=True)
    # 15
    older_cell(part, "tabnot_cell", CALLOUT_COLUMN, pm_string="PC NO")
    # 16
    older_cell(part, "tabnot_cell", NAME_COLUMN, pm_string="PART NAME")
    # 17
    older_cell(part, "tabnot_cell", QTY_COLUMN, pm_string="QTY")
    # 18
    part.add("tabnot_section", {
        "entity": SHOWN,
        "annotation": (ANNOTATION_ATTRIBUTES, {"algorithm_version": 61}),
        "tabnot_section": (TABNOT_SECTION_ATTRIBUTES, {"rows": [19, 23], "cols": [8, 10, 12],
            "col_header_line_display": [-1, 8, 3, -1, 8, 3, -1, 8, 3],
            "m_continuationNoteString": "CONTINUED"}),
    }, complete=True)
    # 19
    part.add("plist_row", {
        "entity": SHOWN,
        "tabnot_array": (TABNOT_ARRAY_ATTRIBUTES, {"items": [20, 21, 22]}),
        "tabnot_row": (TABNOT_ROW_ATTRIBUTES, {"height": 8.0, "grid_y": -8.0,
            "header_line_display": [-1, 8, 3]}),
        "plist_row": (PLIST_ROW_ATTRIBUTES, {"members": [3], "obsolete_main_symbols": [27, 28],
            "obsolete_reference_symbols": [29], "callout_index": 1}),
    }, complete=True)
    # 20
    older_cell(part, "plist_cell", CALLOUT_COLUMN, pm_string="1",
               cell_text="$~C", has_updated=True, eval_string="1")
    # 21
    older_cell(part, "plist_cell", NAME_COLUMN, pm_string="<WNUT@$PART_NAME>",
               cell_text="<W$=@$PART_NAME>", has_updated=True, eval_string="NUT")
    # 22
    older_cell(part, "plist_cell", QTY_COLUMN, pm_string="1",
               cell_text="$~Q", has_updated=True, eval_string="1")
    # 23
    part.add("plist_row", {
        "entity": SHOWN,
        "tabnot_array": (TABNOT_ARRAY_ATTRIBUTES, {"items": [24, 25, 26], "vla_index": 1}),
        "tabnot_row": (TABNOT_ROW_ATTRIBUTES, {"vla_local_index": 1, "height": 8.0,
            "grid_y": -16.0, "header_line_display": [-1, 8, 3]}),
        "plist_row": (PLIST_ROW_ATTRIBUTES, {"members": [2], "callout_index": 2}),
    }, complete=True)
    # 24
    older_cell(part, "plist_cell", CALLOUT_COLUMN, pm_string="2",
               cell_text="$~C", has_updated=True, eval_string="2")
    # 25
    older_cell(part, "plist_cell", NAME_COLUMN, pm_string="$=",
               cell_text="$=", has_updated=True, eval_string="BOLT")
    # 26
    older_cell(part, "plist_cell", QTY_COLUMN, pm_string="1",
               cell_text="$~Q", has_updated=True, eval_string="1")
    # 27
    part.add("circleidsymbol", {
        "entity": HIDDEN,
        "annotation": (ANNOTATION_ATTRIBUTES, {}),
        "idsymbol": (IDSYMBOL_ATTRIBUTES, {"size": 10.0, "alignment": 5, "leader_orientation": 1}),
    }, complete=True)
    # 28
    part.add("circleidsymbol", {
        "entity": HIDDEN,
        "annotation": (ANNOTATION_ATTRIBUTES, {}),
        "idsymbol": (IDSYMBOL_ATTRIBUTES, {"size": 10.0, "alignment": 5, "leader_orientation": 1}),
    }, complete=True)
    # 29
    part.add("circleidsymbol", {
        "entity": HIDDEN,
        "annotation": (ANNOTATION_ATTRIBUTES, {}),
        "idsymbol": (IDSYMBOL_ATTRIBUTES, {"size": 10.0, "alignment": 5, "leader_orientation": 1}),
    }, complete=True)
    # 30
    part.add("view", {
        "view": (VIEW_ATTRIBUTES, {"name": "FRONT",
            "matrix": [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0], "scale": 1.0}),
    }, complete=True)
    return part


FIXTURES = [plain_note, spreadsheet_note, report_part, sheet_part, older_parts_list]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="fail if a written file differs")
    args = parser.parse_args()
    stale = []
    for make in FIXTURES:
        part = make()
        text = part.text()
        for directory in OUT_DIRS:
            path = directory / f"{part.file}.part"
            if path.exists() and path.read_text() == text:
                continue
            if args.check:
                stale.append(str(path.relative_to(ROOT)))
            else:
                path.write_text(text)
    if stale:
        print("write_old_parts: out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
