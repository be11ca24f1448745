// Old reports become parts lists: settings, fields and members read once each from the report's
// records, each report converted whole or not at all.
#include "table/no/ind/plist_old_convert.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "hostrel/entity.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/legacy_note.hpp"
#include "hostrel/part.hpp"
#include "hostrel/record.hpp"
#include "hostrel/report_record.hpp"
#include "hostrel/update.hpp"
#include "hostrel/user_attributes.hpp"
#include "hostrel/wcs.hpp"
#include "molvane/entity_display.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/annotation_text.hpp"
#include "orlith/lettering.hpp"
#include "orlith/pmtext_attr_string.hpp"
#include "orlith/stored_note.hpp"
#include "oskaline/rtenv.hpp"
#include "peldrin/assembly.hpp"
#include "peldrin/entity_occurrence.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_callout_col.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/plist_entry.hpp"
#include "table/no/ind/plist_general_col.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_pre_qj2.hpp"
#include "table/no/ind/plist_qty_col.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/plist_services.hpp"
#include "table/no/ind/session_reset.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "worrant/report.hpp"
#include "yarrowby/font.hpp"
#include "yarrowby/font_header.hpp"
#include "zentrak/env.hpp"
#include "zentrak/error.hpp"
#include "zentrak/error_log.hpp"
#include "zentrak/format.hpp"
#include "zentrak/om_attribute.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/user_name.hpp"

using namespace Orvik;
using namespace Orvik::Table::PartsList::Old;

namespace {

constexpr int kFormatText = 1;
constexpr int kFormatNumber = 3;
constexpr int kTruncate = 8;

int Code(int index) { return RM_record_type_of_index(index); }

// The slot must own its text, since the old text is freed first; for the same reason utf8 must not
// point into it. Preference records arrive with default strings, which a plain assignment would
// leak.
void Replace(TEXT_s*& slot, const char* utf8) {
    TEXT_free(slot);
    slot = TEXT_create(utf8);
}

// A report's settings and the values derived from them, read once.
struct Report {
    Tag tag = NULL_TAG;
    Tag note = NULL_TAG;
    // modes
    double spcfac = 1.0;
    int hmode = 0, idmode = 0, cgen = 0, smode = 0, bmode = 0;
    std::string stitle;
    // extra settings
    bool extra = false;
    int rowmax = 0, rowpos = 0, rowgap = 0, smod2 = 0, rpmode = 1, skipvl = 0;
    std::string stitl2;
    // derived
    double cs = 0, aspect = 0, ls = 1.0, wr = 1.0, g = 0, s = 0, h = 0;
    int font = 1, anchor = 1;
    // Indexed by the TABNOT_CFW constants. A colour entry of -1 means there is no line colour to
    // set, which Place tests.
    int line[3] = {-1, 0, 3};
    FitList fit;
    // In record order, so field k is entry k - 1. ReadSettings may store a null tag here; Convert
    // rejects the report before AddColumn uses the list.
    std::vector<Tag> fields;
    // Logged for deletion once the whole report has converted: a failure later on must not
    // leave the old objects to be deleted while the report stays.
    std::vector<Tag> deletions;
};

std::string TextOf(Tag record, const OM::AttributeId& id) {
    const TEXT_owned_t text(OM_ask_text(record, id));
    return text ? TEXT_convert_to_utf8(text.get()) : std::string();
}

[[noreturn]] void Malformed(Tag report, const char* what) {
    GM_RAISE(PLIST_ERR_BAD_OLD_REPORT, "old report %u: %s", report, what);
}

bool IsStubOrTombstone(const OM::Object* object) {
    return object == OM_ask_tombstone() ||
           (object && OM::IsSubClass(object->GetClassId(), OM::StubClassId));
}

bool IsOldEntry(const OM::Object* object) { return dynamic_cast<const PLIST_entry*>(object); }

// The note among the report's display entities; 0 when none.
Tag NoteOf(Tag report) {
    const int type = Code(RM_RECORD_INDEX_REPORT_DISPLAY);
    const int count = RM_ask_nm_stored_records(report, type);
    for (int i = 1; i <= count; ++i) {
        const Tag entity = rm407(report, type, i);
        const OM::Object* object = TAG_ask_pointer_of_tag(entity);
        if (!object) continue;
        const RM_type_subtype_t pair = RM_ask_type_and_subtype(object);
        if (pair.type == RM_LEGACY_NOTE_TYPE && pair.subtype == RM_LEGACY_NOTE_SUBTYPE &&
            ANN_NOTE_is_stored_note(entity))
            return entity;
    }
    return NULL_TAG;
}

// Fills the report structure from its records. The modes and the note are read first because the
// sizes at the end are computed from them. A malformed record raises here, before a parts list has
// been created.
void ReadSettings(Report& r) {
    if (RM_ask_complex_record(r.tag, RM_RECORD_CLASS_RPMODS, 2, 0) != NULL_TAG)
        Malformed(r.tag, "more than one modes record");
    const Tag modes = RM_ask_complex_record(r.tag, RM_RECORD_CLASS_RPMODS, 1, 0);
    if (modes == NULL_TAG) Malformed(r.tag, "no modes record");
    r.spcfac = OM_ask_real(modes, RPMODS::spcfacAttId);
    r.hmode = OM_ask_int(modes, RPMODS::hmodeAttId);
    r.idmode = OM_ask_int(modes, RPMODS::idmodeAttId);
    r.cgen = OM_ask_int(modes, RPMODS::cgenAttId);
    r.smode = OM_ask_int(modes, RPMODS::smodeAttId);
    r.stitle = TextOf(modes, RPMODS::stitleAttId);
    r.bmode = OM_ask_int(modes, RPMODS::bmodeAttId);
    if (const Tag extra = RM_ask_complex_record(r.tag, RM_RECORD_CLASS_RPXTRA, 1, 0)) {
        r.extra = true;
        r.rowmax = OM_ask_int(extra, RPXTRA::rowmaxAttId);
        r.rowpos = OM_ask_int(extra, RPXTRA::rowposAttId);
        r.rowgap = OM_ask_int(extra, RPXTRA::rowgapAttId);
        r.smod2 = OM_ask_int(extra, RPXTRA::smod2AttId);
        r.stitl2 = TextOf(extra, RPXTRA::stitl2AttId);
        r.rpmode = OM_ask_int(extra, RPXTRA::rpmodeAttId);
        r.skipvl = OM_ask_int(extra, RPXTRA::skipvlAttId);
    }
    const Tag csize = RM_ask_complex_record(r.tag, RM_RECORD_CLASS_RPCSIZ, 1, 0);
    std::vector<int> codes;
    const int fits = rm503(r.tag, Code(RM_RECORD_INDEX_REPORT_FIT));
    for (int i = 1; i <= fits; ++i) {
        const std::vector<int> values = rm422(r.tag, Code(RM_RECORD_INDEX_REPORT_FIT), i);
        codes.push_back(values.empty() ? 0 : values[0]);
    }
    r.fit = FitListOf(codes, csize != NULL_TAG, csize ? OM_ask_int(csize, RPCSIZ::ccsizeAttId) : 0);

    r.note = NoteOf(r.tag);
    // Set before the note is looked at, because a note with line display records overwrites all
    // three entries.
    r.line[TABNOT_CFW_FONT] = r.bmode == 1 ? 8 : 0;
    if (r.note) {
        r.cs = ANN_TEXT_ask_char_size(r.note, 1);
        r.aspect = ANN_TEXT_ask_aspect(r.note, 1);
        r.font = ANN_TEXT_ask_font(r.note, 1);
        r.ls = ANN_TEXT_ask_line_space(r.note, 1);
        const std::vector<int> parameters = ANN_NOTE_ask_parameters(r.note);
        r.anchor = parameters.empty() ? 1 : parameters[0];
        const FontMetrics metrics =
            MetricsOfHeader(ZTFONT_ask_font_header(r.font, ZTFONT_ask_fte_of_object(r.tag)),
                            ANN_TEXT_ask_gap_factor(r.note, 1), r.cs);
        r.wr = metrics.width_ratio;
        r.g = metrics.gap;
        // Both a line record and its display record must be there; otherwise the line look stays
        // at the defaults plus the font set above. The fourth to sixth values are copied, hence
        // the least length of six.
        if (rm503(r.note, Code(RM_RECORD_INDEX_NOTE_LINE)) > 0 &&
            rm503(r.note, Code(RM_RECORD_INDEX_NOTE_LINE_DISPLAY)) > 0) {
            const std::vector<int> display =
                rm422(r.note, Code(RM_RECORD_INDEX_NOTE_LINE_DISPLAY), 1);
            if (display.size() < 6) Malformed(r.tag, "note line display record too short");
            std::copy(display.begin() + 3, display.begin() + 6, r.line);
        }
    } else {
        // Without a note the lettering preferences supply the sizes. Line space and width ratio
        // keep 1.0, and the gap is a tenth of the character size: 0.125 gives 0.0125.
        ANN_GBL_lettering_t lettering;
        ANN_GBL_ask_lettering_preferences(&lettering);
        r.cs = lettering.char_size;
        r.aspect = lettering.aspect_ratio;
        r.g = 0.1 * r.cs;
    }
    // With line space 1, space factor 1 and character size 0.125, s is 1 and h is (0.5 + 1) *
    // 0.125 = 0.1875.
    r.s = r.ls * r.spcfac;
    r.h = (0.5 * r.s + 1.0) * r.cs;
    if (!std::isfinite(r.h) || r.h <= 0.0) Malformed(r.tag, "row height is not a positive size");
    const int fields = rm503(r.tag, Code(RM_RECORD_INDEX_REPORT_FIELD));
    for (int k = 1; k <= fields; ++k)
        r.fields.push_back(RM_ask_complex_record(r.tag, RM_RECORD_CLASS_RPFLDS, k, 0));
}

void BuildPrefs(const Report& r, PLIST_prefs_s* prefs) {
    TABNOT_section_prefs_t& section = prefs->section;
    // A header location other than 0 needs the extra record and a rowpos of -1, 0 or 1; then hmode
    // 0 gives 1, hmode 1 gives 2, and any other hmode gives 0.
    const bool aboveOrBelow = r.rowpos == 0 || r.rowpos == -1 || r.rowpos == 1;
    section.header_location = !r.extra || !aboveOrBelow ? 0
                              : r.hmode == 0            ? 1
                              : r.hmode == 1            ? 2
                                                        : 0;
    // The two rows added match the header row, which Convert makes 2 * h high. With rowmax 10 and
    // h 0.1875 the limit is 12 * 0.1875 = 2.25. A rowmax below 1, or no extra record, gives 0.0.
    section.max_height = r.extra && r.rowmax >= 1 ? (r.rowmax + 2) * r.cs * (0.5 * r.s + 1.0) : 0.0;
    section.overflow_direction = r.extra && r.rowpos == 1 ? 2 : 1;
    // Without the extra record the gap is one character size, whereas a stored rowgap of 0 gives
    // no gap; the extra flag tells the two cases apart.
    section.overflow_spacing = r.extra ? r.rowgap * r.cs : r.cs;
    section.attach_point = r.anchor == 3 ? 2 : r.anchor == 7 ? 3 : r.anchor == 9 ? 4 : 1;
    section.use_double_width_border = false;
    section.border_width = 0.0;
    // The mode settles both direction and first callout: 1 is down from "A", 2 up from "A", 3 down
    // from "1" and 4 up from "1". Another value grows up with no initial callout.
    prefs->grow_direction = r.cgen == 1 || r.cgen == 3 ? 2 : 1;
    prefs->ldr_method = 4;
    Replace(prefs->initial_callout, r.cgen == 1 || r.cgen == 2   ? "A"
                                    : r.cgen == 3 || r.cgen == 4 ? "1"
                                                                 : "");
    prefs->callout_increment = 1;
    prefs->symbol_type = SymbolTypeOfIdMode(r.idmode);
    Replace(prefs->main_symbol_text, "$~C");
    Replace(prefs->ref_symbol_text, "$~C");
    Replace(prefs->letters_to_skip, "");
    prefs->auto_update = false;
    prefs->sort_on_update = true;
}

// The text preferences every converted cell shares.
void TextPrefs(const Report& r, TABNOT_cell_prefs_t* cell) {
    cell->text_font = r.font;
    cell->text_height = r.cs;
    cell->text_aspect_ratio = r.aspect;
    cell->text_angle = 0.0;
    cell->text_slant = 0.0;
    cell->is_vertical = false;
    cell->strikethru = false;
    cell->line_space_factor = r.ls;
    cell->char_space_factor = 1.0;
    cell->is_hidden = false;
    cell->text_color = -1;
    std::copy(std::begin(r.line), std::end(r.line), cell->bottom_line_cfw);
    std::copy(std::begin(r.line), std::end(r.line), cell->right_line_cfw);
}

// The columns made, with what the later steps need of them.
struct Columns {
    // The callout column that AddColumn sorted by on its own account, not because the report asked
    // for it. ColumnPass takes that sorting back after the first update.
    PLIST_col* defaultSortKey = nullptr;
    bool madeQuantity = false;
    bool sortField = false;
};

bool IsMeasure(const std::string& title) {
    return title == "$LENGTH" || title == "$MASS" || title == "$VOLUME" || title == "$AREA";
}

// The report's first sort title gets index 2 and the second index 3, which leaves 1 free for the
// callout column; CloseSortGaps moves them down if nothing takes it. A column that matches both
// titles counts as the first, and index 0 means not sorted. The cell's format may be changed here
// too, so it must be filled in beforehand.
TABNOT_sort_data_t SortOf(const Report& r, const std::string& title, TABNOT_cell_prefs_t* cell) {
    const auto apply = [&](int mode, int index) {
        if (mode == 3 || (mode == 4 && cell->format == kFormatText)) {
            cell->format = kFormatNumber;
            cell->precision = 0;
        }
        return TABNOT_sort_data_t{index, mode == 2 || mode == 4 ? 1 : 0};
    };
    if (r.smode != 0 && !r.stitle.empty() && title == r.stitle) return apply(r.smode, 2);
    if (r.extra && r.smod2 != 0 && !r.stitl2.empty() && title == r.stitl2) return apply(r.smod2, 3);
    return {0, 0};
}

// Turns one field record into at most one column at the end of the table. "CALLOUT" with ftype 0
// or 1 makes a callout column, ftype 2 or the title "LENGTH" a quantity column, and another title
// with ftype 0 or 1 a general column whose default text refers to that title. Any other field is
// passed over without an error.
void AddColumn(PLIST* plist, const Report& r, Tag field, Columns& made) {
    const std::string title = TextOf(field, RPFLDS::atitleAttId);
    const int ftype = OM_ask_int(field, RPFLDS::ftypeAttId);
    const int cwidth = OM_ask_int(field, RPFLDS::cwidthAttId);
    if (cwidth < 0) Malformed(r.tag, "a field of negative width");
    Table::PartsList::HeldColPrefs held;
    PLIST_col_prefs_s& prefs = held.record;
    TABNOT_cell_prefs_t& cell = prefs.cell_prefs;
    const FieldFormat format = ParseFieldFormat(TextOf(field, RPFLDS::frmtAttId));
    cell.horiz_just = format.horiz_just;
    cell.prefix = TEXT_create(format.prefix.c_str());
    cell.suffix = TEXT_create(format.suffix.c_str());
    cell.format = format.format;
    cell.precision = format.precision;
    if (IsMeasure(title)) {
        // The precision is settled before the format is changed, because the test reads the old
        // format. A number with precision 6 drops to 4, one with 2 keeps it, and a text format
        // gets 4.
        if (cell.format == kFormatText || cell.precision > 4) cell.precision = 4;
        cell.format = kFormatNumber;
    }
    prefs.is_key_field = ftype == 1;
    TABNOT_sort_data_t sort = SortOf(r, title, &cell);
    if (sort.sort_index > 0) made.sortField = true;
    TextPrefs(r, &cell);
    cell.vert_just = TABNOT_JUST_MIDDLE;
    cell.text_density = 3;
    cell.nm_fit_methods = static_cast<int>(r.fit.methods.size());
    std::copy(r.fit.methods.begin(), r.fit.methods.end(), cell.fit_methods);
    // The stored width counts characters. Ten characters at aspect 1, size 0.125, width ratio 1
    // and gap 0.0125 give 10 * 0.1375 = 1.375.
    const double width = cwidth * (r.aspect * r.cs * r.wr + r.g);
    const Tag owner = plist->GetTag();
    PLIST_col* column = nullptr;
    bool isDefaultKey = false;
    if ((ftype == 0 || ftype == 1) && title != "LENGTH") {
        if (title == "CALLOUT") {
            prefs.is_key_field = false;
            prefs.default_text = TEXT_create("<W$=@CALLOUT>");
            if (r.cgen == 3 || r.cgen == 4) {
                cell.format = kFormatNumber;
                cell.precision = 0;
            }
            column = PLIST_callout_colFactory::object(owner, &prefs, width);
            // Where the report did not sort by callout, the column gets sort index 1, ahead of the
            // report's own titles at 2 and 3, until ColumnPass takes it back.
            if (sort.sort_index == 0) {
                sort = {1, 0};
                isDefaultKey = true;
            }
        } else {
            prefs.default_text = TEXT_create(("<W$=@" + title + ">").c_str());
            column = PLIST_general_colFactory::object(owner, &prefs, width);
        }
    } else if (ftype == 2 || title == "LENGTH") {
        // The joined string is a temporary that lives until TEXT_create has returned; keeping its
        // c_str() in a variable first would leave a dangling pointer.
        prefs.default_text =
            TEXT_create(title == "LENGTH" ? ("<W$=@" + title + ">").c_str() : "$~Q");
        cell.format = kFormatNumber;
        column = PLIST_qty_colFactory::object(owner, &prefs, width);
        made.madeQuantity = true;
    }
    if (!column) return;
    column->set_sort_data(sort);
    if (isDefaultKey) made.defaultSortKey = column;
    plist->add_col(-1, column);
}

// Indexes 1 to 3 without gaps from 1.
void CloseSortGaps(PLIST* plist) {
    // Each pass closes one gap, and the loop ends when none is left. Indexes 2 and 3 become 1 and
    // 2 in one pass; a lone 3 needs two passes, to 2 and then to 1.
    for (;;) {
        bool seen[4] = {false, false, false, false};
        for (int j = 0; j < plist->ask_nm_cols(); ++j) {
            TABNOT_col* column = plist->ask_ith_col(j);
            TABNOT_sort_data_t sort = column->ask_sort_data();
            // Cleared before the array is indexed, since seen has room for indexes 0 to 3 only.
            if (sort.sort_index > 3) {
                sort.sort_index = 0;
                column->set_sort_data(sort);
            }
            if (sort.sort_index >= 1) seen[sort.sort_index] = true;
        }
        int above = 0;
        if (!seen[1] && (seen[2] || seen[3]))
            above = 1;
        else if (seen[1] && seen[3] && !seen[2])
            above = 2;
        else
            return;
        for (int j = 0; j < plist->ask_nm_cols(); ++j) {
            TABNOT_col* column = plist->ask_ith_col(j);
            TABNOT_sort_data_t sort = column->ask_sort_data();
            if (sort.sort_index > above) {
                --sort.sort_index;
                column->set_sort_data(sort);
            }
        }
    }
}

void FillHeaderRow(PLIST* plist, const Report& r) {
    TABNOT_row* header = plist->ask_nm_header_rows() > 0 ? plist->ask_ith_header_row(0) : nullptr;
    if (!header) {
        header = plist->create_header_row(-1);
        header->set_header_line_display(r.line);
    }
    const int n = static_cast<int>(r.fields.size());
    for (int k = 1; k <= n; ++k) {
        // Field k keeps cell k - 1 even where a field made no column; past the row's end it has
        // no cell.
        if (k - 1 >= header->ask_nm_cells()) break;
        TABNOT_cell* cell = header->ask_ith_cell(k - 1);
        if (!cell) continue;
        const Tag field = r.fields[static_cast<std::size_t>(k - 1)];
        const std::string lin2 = TextOf(field, RPFLDS::lin2AttId);
        std::string text = TextOf(field, RPFLDS::lin1AttId) + "\n";
        // The title has two lines: "PART" and "NAME" give "PART", a line break and "NAME". Where
        // the second is empty nothing follows the break, except in the last field, which gets the
        // fixed string instead.
        text += !lin2.empty() ? lin2 : k == n ? "<Z1><Z>" : "";
        TABNOT_cell_prefs_t prefs{};
        TABNOT_cell_ask_default_prefs(&prefs);
        prefs.format = kFormatText;
        TextPrefs(r, &prefs);
        prefs.horiz_just = TABNOT_JUST_CENTER;
        prefs.vert_just = TABNOT_JUST_TOP;
        prefs.nm_fit_methods = 1;
        std::fill(std::begin(prefs.fit_methods), std::end(prefs.fit_methods), 0);
        prefs.fit_methods[0] = kTruncate;
        cell->set_prefs(&prefs);
        TABNOT_cell_free_prefs(&prefs);
        const TEXT_owned_t owned(TEXT_create(text.c_str()));
        cell->set_cell_text(owned.get());
    }
}

// Algorithm 8: the quantity of member record m; false when it has none.
bool QuantityText(Tag member, std::string* text, bool* real) {
    *real = false;
    // -1 marks the integer as unset, then -1.0 marks the real as unset, and the text comes last.
    // With iqty -1 and rqty 2.5 the result is "2.500000" with real set, which lets the caller
    // choose a number format for the cell.
    const int iqty = OM_ask_int(member, RPMEMB::iqtyAttId);
    if (iqty != -1) {
        *text = Text::FormatC("%d", iqty);
        return true;
    }
    const double rqty = OM_ask_real(member, RPMEMB::rqtyAttId);
    if (std::fabs(rqty - -1.0) > 1e-10) {
        *text = Text::FormatC("%f", rqty);
        *real = true;
        return true;
    }
    *text = TextOf(member, RPMEMB::sqtyAttId);
    return !text->empty();
}

// Follows the same order of integer, real and text as QuantityText, so both judge by the same
// value. A text counts only if it is exactly "1".
bool IsQuantityOne(Tag member) {
    const int iqty = OM_ask_int(member, RPMEMB::iqtyAttId);
    if (iqty != -1) return iqty == 1;
    const double rqty = OM_ask_real(member, RPMEMB::rqtyAttId);
    if (std::fabs(rqty - -1.0) > 1e-10) return std::fabs(rqty - 1.0) <= 1e-10;
    return TextOf(member, RPMEMB::sqtyAttId) == "1";
}

// Starts from the column's preferences, so whatever the cell had of its own is replaced, not just
// the format. A negative precision keeps the column's.
void SetCellFormat(TABNOT_cell* cell, const PLIST_col* column, int format, int precision) {
    Table::PartsList::HeldColPrefs held;
    column->ask_prefs(&held.record);
    held.record.cell_prefs.format = format;
    if (precision >= 0) held.record.cell_prefs.precision = precision;
    cell->set_prefs(&held.record.cell_prefs);
}

void SetText(TABNOT_cell* cell, const std::string* text) {
    if (!text) return cell->set_cell_text(nullptr);
    const TEXT_owned_t owned(TEXT_create(text->c_str()));
    cell->set_cell_text(owned.get());
}

// The member record of the report that the object's back references name; 0 when none.
Tag MemberRecordOf(Tag object, Tag report, bool samePart, Tag part) {
    const int back = Code(RM_RECORD_INDEX_MEMBER_BACK_REFERENCE);
    const int count = rm503(object, back);
    for (int i = 1; i <= count; ++i) {
        const OM::Object* referrer = TAG_ask_pointer_of_tag(rm404(object, back, i));
        if (!referrer || IsStubOrTombstone(referrer)) continue;
        Tag owner = NULL_TAG;
        int index = 0;
        if (!rm506(object, back, i, &owner, nullptr, &index) || owner != report) continue;
        if (samePart && referrer->GetOwningPart() != part) continue;
        return RM_ask_complex_record(report, RM_RECORD_CLASS_RPMEMB, index, 0);
    }
    return NULL_TAG;
}

// Algorithm 5.
void AddMembers(PLIST* plist, Report& r) {
    // Members take one of two paths. An ordinary object is added to the parts list as a member; an
    // old entry, or the report listed as its own member, becomes a manual row whose cells are
    // filled here. Objects that no longer resolve, stubs and tombstones are left out.
    const int count = rm503(r.tag, Code(RM_RECORD_INDEX_REPORT_MEMBER));
    for (int k = 1; k <= count; ++k) {
        const Tag record = RM_ask_complex_record(r.tag, RM_RECORD_CLASS_RPMEMB, k, 0);
        const Tag object = OM_ask_pointer(record, RPMEMB::rplnkAttId);
        const OM::Object* live = TAG_ask_pointer_of_tag(object);
        if (!live) continue;
        if (!IsOldEntry(live) && object != r.tag) {
            if (!IsStubOrTombstone(live)) plist->add_member(object);
            continue;
        }
        PLIST_row* row = PLIST_rowFactory::manual_object(plist->GetTag(), r.h);
        Attr::CopyUserAttributes(object, row->GetTag(), true);
        plist->add_row(-1, row);
        for (int j = 0; j < plist->ask_nm_cols(); ++j) {
            auto* column = dynamic_cast<PLIST_col*>(plist->ask_ith_col(j));
            TABNOT_cell* cell = column ? PLIST_ask_cell_at_row_col(row, column) : nullptr;
            if (!cell) continue;
            Table::PartsList::HeldColPrefs held;
            column->ask_prefs(&held.record);
            if (!dynamic_cast<PLIST_qty_col*>(column)) {
                const std::string defaultText =
                    held.record.default_text ? TEXT_convert_to_utf8(held.record.default_text) : "";
                // Cuts the attribute title out of the default text: for "<W$=@NAME>" at is 0 and
                // end is 9, so 4 characters from position 5 give "NAME". A default text without
                // the marker has no title, and the cell is given a null text.
                const std::size_t at = defaultText.find("<W$=@");
                const std::size_t end = at == std::string::npos ? at : defaultText.find('>', at);
                std::string text;
                TEXT_s* value = nullptr;
                const std::string title =
                    at == std::string::npos
                        ? std::string()
                        : defaultText.substr(
                              at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
                const std::string format = Text::FormatC("0.%d", 15);
                const bool found =
                    at != std::string::npos &&
                    PMTEXT_ask_attr_string(object, title.c_str(), format.c_str(), &value);
                if (found) text = TEXT_convert_to_utf8(value);
                TEXT_free(value);
                SetText(cell, found ? &text : nullptr);
                continue;
            }
            std::string text;
            bool real = false;
            const bool has = QuantityText(record, &text, &real);
            // A cell leaves its column's format only where the quantity needs it: a real number in
            // a text or zero-precision column becomes a number with 4 places, and a quantity kept
            // as text makes the cell text. An integer keeps the column's format.
            const TABNOT_cell_prefs_t& colCell = held.record.cell_prefs;
            if (has && real && (colCell.format == kFormatText || colCell.precision == 0))
                SetCellFormat(cell, column, kFormatNumber, 4);
            else if (has && !real && OM_ask_int(record, RPMEMB::iqtyAttId) == -1)
                SetCellFormat(cell, column, kFormatText, -1);
            SetText(cell, has ? &text : nullptr);
        }
        for (int i = 0; i < row->ask_nm_cells(); ++i)
            if (TABNOT_cell* cell = row->ask_ith_cell(i)) cell->do_update(true);
        r.deletions.push_back(object);
    }
}

void RemoveViewDependency(Tag entity) {
    const int record = Code(RM_RECORD_INDEX_VIEW_DEPENDENCY);
    // Removes the first record on each turn until none is left. The count must drop every time;
    // otherwise the error ends what would be an endless loop.
    for (int left = rm503(entity, record); left > 0; left = rm503(entity, record)) {
        rm311(entity, record, 1);
        if (rm503(entity, record) >= left)
            GM_RAISE(PLIST_ERR_LAYER_MOVE, "entity %u keeps its view-dependency record", entity);
    }
}

// Records away, display code 5, occurrenced.
void MakeIndependent(Tag entity) {
    RemoveViewDependency(entity);
    rmwdsp(entity, 5, 0);
    OCC_made_occurrenced(entity);
}

// Carries the colour through the void pointer of TABNOT_section_for_all_cols.
// PLIST_old_set_column_text_color casts it back to this type, so the two must change together.
struct ColorData {
    int color;
};

// Puts the parts list where the note was, or on layer zero when there is no note. With a note, its
// origin, matrix and views are taken over; the parts list itself ends up independent of views, and
// only its first section is made dependent on them.
void Place(PLIST* plist, const Report& r) {
    TABNOT_section* section = plist->ask_first_section();
    const Tag p = plist->GetTag();
    const Tag s = section ? section->GetTag() : NULL_TAG;
    if (!r.note) {
        ES_set_object_layer(p, 0);
        if (s) ES_set_object_layer(s, 0);
        if (ES_VDG_ask_first_view(p) != NULL_TAG) MakeIndependent(p);
        if (s && ES_VDG_ask_first_view(s) != NULL_TAG) MakeIndependent(s);
        return;
    }
    es0030(r.note, p);
    if (const Tag matrix = ES_ask_matrix_tag_of_entity(r.note)) ES_set_matrix_of_entity(p, matrix);
    if (section) {
        PLIST_update_plist_origin_with_note_origin(true, plist, r.note);
        if (ES_ask_entity_layer(s) == 0) MakeIndependent(s);
    }
    MakeIndependent(p);
    plist->set_line_font(r.line[TABNOT_CFW_FONT]);
    // Read before set_color overwrites it. The line colour goes to the parts list and its columns,
    // and this earlier colour is then given to the header and column text, so the text does not
    // turn the colour of the lines.
    const int c = RM_ask_display_data(plist).color;
    if (r.line[TABNOT_CFW_COLOR] != -1) {
        plist->set_color(r.line[TABNOT_CFW_COLOR]);
        PLIST_apply_text_color_to_plist_header_row_cells(plist, c);
        ColorData data{c};
        if (section) TABNOT_section_for_all_cols(section, &PLIST_old_set_column_text_color, &data);
    }
    if (ES_VDG_ask_view_count(r.note) > 0 && section) {
        // The drawing library's records themselves: the entity operations of the stand-in leave
        // view dependency to it, and a section dependent in no view is drawn on no sheet.
        for (const Tag view : ES_VDG_ask_all_views(r.note))
            if (!ES_VDG_is_dependent_in_view(s, view)) ES_VDG_make_dependent_in_view(s, view);
        rmwdsp(s, 5, 1);
    } else if (section) {
        MakeIndependent(s);
    }
}

// Algorithm 6.
void ColumnPass(PLIST* plist, const Report& r, const Columns& made) {
    // Runs after the first update, since it works on the rows and their evaluated strings. Callout
    // columns get the callout token, quantity columns the report's own quantities, and last, if
    // the report compresses text, strings too long for their column are wrapped.
    const bool managed = RTENV_ask_ztmanager_active();
    for (int j = 0; j < plist->ask_nm_cols(); ++j) {
        auto* column = dynamic_cast<PLIST_col*>(plist->ask_ith_col(j));
        if (!column) continue;
        const int k = j + 1;
        if (dynamic_cast<PLIST_callout_col*>(column)) {
            const std::string defaultText = column->ask_default_string();
            const bool refersToCallout = defaultText.find("@CALLOUT>") != std::string::npos ||
                                         defaultText.find("@callout>") != std::string::npos;
            // With modes 1 to 4 the existing cells and the column's default text both change to
            // the token, so that later rows match the present ones. With the manager active, a
            // column that refers to the CALLOUT attribute keeps that reference.
            if (r.cgen >= 1 && r.cgen <= 4 && !(managed && refersToCallout)) {
                const TEXT_owned_t token(TEXT_create(Table::PartsList::kCalloutToken));
                for (int i = 0; i < plist->ask_nm_rows(); ++i)
                    if (TABNOT_cell* cell =
                            PLIST_ask_cell_at_row_col(plist->ask_ith_row(i), column))
                        cell->set_cell_text(token.get());
                Table::PartsList::HeldColPrefs held;
                column->ask_prefs(&held.record);
                Replace(held.record.default_text, Table::PartsList::kCalloutToken);
                column->set_prefs(&held.record);
            }
            TABNOT_sort_data_t sort = column->ask_sort_data();
            // Undoes the sort index that AddColumn gave by default: 1 becomes 0. If no other
            // column sorts, Convert then puts the rows in the report's member order.
            if (column == made.defaultSortKey && sort.sort_index > 0) {
                --sort.sort_index;
                column->set_sort_data(sort);
            }
        } else if (dynamic_cast<PLIST_qty_col*>(column)) {
            for (int i = 0; i < plist->ask_nm_rows(); ++i) {
                auto* row = dynamic_cast<PLIST_row*>(plist->ask_ith_row(i));
                TABNOT_cell* cell = row ? PLIST_ask_cell_at_row_col(row, column) : nullptr;
                if (!cell) continue;
                const Tag key = row->ask_key_member();
                // Only rows whose key is a part occurrence take a quantity from the report, and
                // one whose record says 1 keeps what the column shows by itself.
                if (key == NULL_TAG || !OCC_is_part_occurrence(key)) continue;
                const Tag record = MemberRecordOf(key, r.tag, true, plist->GetOwningPart());
                if (!record || IsQuantityOne(record)) continue;
                std::string text;
                bool real = false;
                if (!QuantityText(record, &text, &real)) continue;
                if (real) SetCellFormat(cell, column, kFormatNumber, 4);
                SetText(cell, &text);
            }
        }
        if (r.fit.compression == 0 || k > static_cast<int>(r.fields.size())) continue;
        const int cwidth =
            OM_ask_int(r.fields[static_cast<std::size_t>(k - 1)], RPFLDS::cwidthAttId);
        for (int i = 0; i < plist->ask_nm_rows(); ++i) {
            TABNOT_cell* cell = PLIST_ask_cell_at_row_col(plist->ask_ith_row(i), column);
            if (!cell) continue;
            TEXT_owned_t eval(cell->ask_eval_string());
            // Measures the evaluated string, as the cell's own text may be just a reference. Two
            // characters of the width are kept free: at width 10 a text of 8 stays as it is and
            // one of 9 is a case for compression.
            const int length = eval ? static_cast<int>(UString(eval.get()).length()) : 0;
            if (length <= cwidth - 2) continue;
            const std::string prefix = CompressionPrefix(r.fit.compression, cwidth, length);
            if (prefix.empty()) continue;
            TEXT_owned_t current(cell->ask_cell_text());
            // The wrapping goes round the cell's own text and not the evaluated one, so a
            // reference in it stays a reference.
            const std::string wrapped =
                prefix + (current ? TEXT_convert_to_utf8(current.get()) : "") + "<C>";
            const TEXT_owned_t made(TEXT_create(wrapped.c_str()));
            cell->set_cell_text(made.get());
            TABNOT_cell_prefs_t prefs{};
            cell->ask_prefs(&prefs);
            prefs.line_space_factor = 1.0;
            cell->set_prefs(&prefs);
            cell->free_prefs(&prefs);
        }
    }
}

// Algorithm 7.
void RowPass(PLIST* plist, const Report& r) {
    PLIST_callout_col* callout = plist->ask_first_callout_col();
    const int back = Code(RM_RECORD_INDEX_MEMBER_BACK_REFERENCE);
    for (PLIST_row* row : plist->ask_plist_rows()) {
        int frozen = 0;
        for (const Tag member : row->ask_members()) {
            if (frozen > 0) break;
            const int count = rm503(member, back);
            if (count == 0) {
                // With rpmode 0 a member that has no back reference to a report is taken out
                // again; stubs and tombstones stay.
                if (r.rpmode == 0 && !IsStubOrTombstone(TAG_ask_pointer_of_tag(member)))
                    plist->remove_member(member);
                continue;
            }
            const Tag record = MemberRecordOf(member, r.tag, false, NULL_TAG);
            const int value = record ? OM_ask_int(record, RPMEMB::frozenAttId) : 0;
            if (value <= 0) continue;
            frozen = value;
            // Number callouts are carried over: a frozen value of 7 puts "7" in the cell and 7 in
            // the row's callout index. With other callout modes the row is only locked.
            if (callout && (r.cgen == 3 || r.cgen == 4)) {
                if (TABNOT_cell* cell = PLIST_ask_cell_at_row_col(row, callout)) {
                    const TEXT_owned_t number(TEXT_create(Text::FormatC("%d", frozen).c_str()));
                    cell->set_eval_string(number.get());
                }
                row->set_callout_index(frozen);
            }
        }
        if (frozen > 0) row->set_lock(true);
        row->set_height(r.h);
        row->set_header_line_display(r.line);
    }
}

// Asked once per process; the answer stays for the session.
int fullConversion = -1;
[[maybe_unused]] const bool fullReset = Table::AddLibrarySessionReset([] { fullConversion = -1; });

bool FullConversionAsked() {
    if (fullConversion < 0) {
        const char* value = ENV_translate_variable("KVEL_DO_FULL_QJ2_PLIST_CONVERSION");
        // Any non-empty value counts as yes, "0" included; unset and empty count as no.
        fullConversion = value && *value ? 1 : 0;
    }
    return fullConversion == 1;
}

void OrderRows(PLIST* plist) {
    std::vector<PLIST_row*> keyed;
    for (PLIST_row* row : plist->ask_plist_rows())
        if (row->ask_key_member() != NULL_TAG) keyed.push_back(row);
    if (keyed.empty()) return;
    std::stable_sort(keyed.begin(), keyed.end(), [](const PLIST_row* a, const PLIST_row* b) {
        return PLIST_old_compare_rows(a, b) < 0;
    });
    // Rows without a key member are not touched, so they end up ahead of the keyed ones, which are
    // taken out and added again at the end. Rows K3, U, K1 become U, K1, K3. The copy is needed
    // because remove_rows takes an array of base-class pointers.
    std::vector<TABNOT_row*> rows(keyed.begin(), keyed.end());
    plist->remove_rows(static_cast<int>(rows.size()), rows.data());
    for (TABNOT_row* row : rows) plist->add_row(-1, row);
}

// Builds a parts list from one report and returns it, or null if the report was empty. The order
// matters: settings and fields are read and checked first, columns are made before header and
// member rows, and an update runs before the passes that need its results. The objects of a
// converted report are logged for deletion last.
PLIST* Convert(Tag tag) {
    const OM::CreationPartScope inReportsPart(TAG_ask_pointer_of_tag(tag)->GetOwningPart());
    Report r;
    r.tag = tag;
    // Step 1: back references made anew where the member lost them.
    const int memberType = Code(RM_RECORD_INDEX_REPORT_MEMBER);
    const int backType = Code(RM_RECORD_INDEX_MEMBER_BACK_REFERENCE);
    const int members = rm503(tag, memberType);
    for (int k = 1; k <= members; ++k) {
        const Tag record = RM_ask_complex_record(tag, RM_RECORD_CLASS_RPMEMB, k, 0);
        if (!record) Malformed(tag, "a member record of another class");
        const Tag object = OM_ask_pointer(record, RPMEMB::rplnkAttId);
        const OM::Object* live = TAG_ask_pointer_of_tag(object);
        // MemberRecordOf, RowPass and the row comparison go by a member's back references, so a
        // live member without one gets it here.
        if (!live || IsStubOrTombstone(live) || rm503(object, backType) > 0) continue;
        rm312(tag, memberType, k);
        rm251(tag, memberType, backType, k, 1, object);
    }
    // Step 2.
    const int n = rm503(tag, Code(RM_RECORD_INDEX_REPORT_FIELD));
    // A report with no fields and no members that count has nothing to convert; it is logged for
    // deletion and the caller must expect null.
    if (n == 0 && !PLIST_old_report_has_members(tag)) {
        UPDATE_log_entity_to_delete(tag);
        return nullptr;
    }
    // Steps 3 to 5.
    ReadSettings(r);
    for (const Tag field : r.fields)
        if (!field) Malformed(tag, "a field record of another class");
    const UString userName = OM::UserObjectName::Get(tag);
    Table::PartsList::HeldPrefs held;
    PLIST_ask_default_prefs(&held.record);
    BuildPrefs(r, &held.record);
    const int symbolType = held.record.symbol_type;
    // Held at 0 while the table is built and first updated, then put back from symbolType by
    // set_prefs after do_update.
    held.record.symbol_type = 0;
    const bool topLevelOnly = (r.extra ? r.rpmode : 1) != 2;
    PLIST* plist = PLISTFactory::object(tag, {0, 0, 0}, &held.record, NULL_TAG,
                                        (r.extra ? r.skipvl : 0) == 1, topLevelOnly, false);
    // Two borders of 0.25 * s make up the 0.5 * s of blank space in the row height.
    plist->set_horiz_border_space_factor(0.25 * r.s);
    plist->set_vert_border_space_factor(0.25 * r.s);
    if (!userName.empty()) Attr::UserName::Set(plist->GetTag(), userName);
    Attr::CopyUserAttributes(tag, plist->GetTag(), false);
    // Steps 6 and 7.
    Columns made;
    for (const Tag field : r.fields) AddColumn(plist, r, field, made);
    // The generic columns are used when there are no fields, or when a report without a note made
    // no quantity column. If the table then has more than two columns, the first is removed.
    // remove_col leaves the object alive, so it is logged for deletion as well.
    if (n == 0 || (!r.note && !made.madeQuantity)) {
        plist->add_generic_columns();
        if (plist->ask_nm_cols() > 2) {
            TABNOT_col* first = plist->ask_first_col();
            plist->remove_col(first);
            r.deletions.push_back(first->GetTag());
        }
    }
    // Steps 8 to 11.
    CloseSortGaps(plist);
    if (n > 0) FillHeaderRow(plist, r);
    AddMembers(plist, r);
    if (plist->ask_nm_header_rows() > 0) plist->ask_ith_header_row(0)->set_height(2 * r.h);
    // Steps 12 to 16.
    Place(plist, r);
    plist->do_update(0xF5F);
    held.record.symbol_type = symbolType;
    plist->set_prefs(&held.record);
    ColumnPass(plist, r, made);
    if (!r.note) PLIST_move_to_layer_zero(plist);
    // Step 17.
    const bool partial = !FullConversionAsked() && r.note;
    // A note that is kept is recorded in the parts list; it is deleted only when the environment
    // asks for full conversion.
    if (partial) plist->set_pre_qj2_plist_note(r.note);
    // Step 18.
    bool sorted = false;
    for (int j = 0; j < plist->ask_nm_cols(); ++j)
        sorted = sorted || plist->ask_ith_col(j)->ask_sort_data().sort_index > 0;
    if (!sorted) OrderRows(plist);
    if (n > 0 && !partial) TABNOT_log_for_edit_operation(plist);
    // Steps 19 to 21.
    RowPass(plist, r);
    for (int i = 0; i < plist->ask_nm_sections(); ++i)
        if (TABNOT_section* section = plist->ask_ith_section(i))
            for (int j = 0; j < plist->ask_nm_cols(); ++j)
                section->set_col_header_line_display(plist->ask_ith_col(j), r.line);
    r.deletions.push_back(tag);
    if (r.note && !partial) {
        r.deletions.push_back(r.note);
        TABNOT_log_for_edit_operation(plist);
    }
    for (const Tag old : r.deletions)
        if (TAG_ask_pointer_of_tag(old)) UPDATE_log_entity_to_delete(old);
    return plist;
}

}  // namespace

PLIST* PLIST_old_convert_report(Tag report) {
    if (!dynamic_cast<REPRT*>(TAG_ask_pointer_of_tag(report))) Malformed(report, "not a report");
    return Convert(report);
}

// Converts the reports of the work part one at a time, then logs the old entries for deletion. The
// first failure ends it: the reports after that one and the entries stay as they are.
void PLIST_convert_to_qj2() {
    const Tag part = CONTEXT_ask_work_part();
    RM_cycle_t cycle;
    RM_cycle_entities_by_type(part, REPRT_ENTITY_TYPE, &cycle);
    Tag next = NULL_TAG;
    bool more = RM_next_entity_of_type(&cycle, &next) != 0;
    while (more) {
        const Tag report = next;
        // Kept instead of thrown on at once, so that the end callback is fired for a failed report
        // too before the error leaves.
        std::exception_ptr held;
        try {
            // A report that fails leaves nothing behind: neither a half parts list nor changed
            // records.
            const OM::RollbackScope scope;
            PLIST_fire_callback_reason(PLIST_start_convert_reason, TAG_ask_pointer_of_tag(report));
            // Moves on to the next report before the conversion, which logs the current one for
            // deletion.
            more = RM_next_entity_of_type(&cycle, &next) != 0;
            PLIST* plist = PLIST_old_convert_report(report);
            PLIST_fire_callback_reason(PLIST_end_convert_reason, plist);
        } catch (...) {
            try {
                Error::RethrowStamped("plist_convert_to_qj2", 473);
            } catch (...) {
                held = std::current_exception();
            }
        }
        PLIST_fire_callback_reason(PLIST_end_convert_reason, nullptr);
        if (held) std::rethrow_exception(held);
    }
    // Must come after the reports, since their manual rows are filled from old entries.
    RM_cycle_t entries;
    RM_cycle_entities_by_type(part, REPRT_ENTRY_ENTITY_TYPE, &entries);
    Tag entry = NULL_TAG;
    more = RM_next_entity_of_type(&entries, &entry) != 0;
    while (more) {
        const Tag logged = entry;
        more = RM_next_entity_of_type(&entries, &entry) != 0;
        UPDATE_log_entity_to_delete(logged);
    }
}

// Tells whether the members alone make a report worth converting. A plain occurrence counts only
// if its record has a real quantity; an object that is no occurrence, not displayable or no longer
// valid counts by itself. A report that holds only occurrences without a real quantity therefore
// gives false.
bool PLIST_old_report_has_members(Tag report) {
    const int count = rm503(report, Code(RM_RECORD_INDEX_REPORT_MEMBER));
    for (int k = 1; k <= count; ++k) {
        const Tag record = RM_ask_complex_record(report, RM_RECORD_CLASS_RPMEMB, k, 0);
        if (!record) continue;
        const Tag object = OM_ask_pointer(record, RPMEMB::rplnkAttId);
        if (object == NULL_TAG) continue;
        const OM::Object* live = TAG_ask_pointer_of_tag(object);
        if (!live || !OM_valid_pointer(live)) return true;
        if (!dynamic_cast<const RM_displayable_entity*>(live)) return true;
        const Tag root = OCC_ask_root_part_occ(live->GetOwningPart());
        if (root == NULL_TAG || live->GetTag() == NULL_TAG) {
            ERROR_lprintf(
                "Encountered a member with no valid root object during qj2 plist "
                "conversion\n");
            continue;
        }
        if (!OCC_is_part_occurrence(object)) return true;
        if (std::fabs(OM_ask_real(record, RPMEMB::rqtyAttId) - -1.0) > 1e-10) return true;
    }
    return false;
}

// Orders by the member index in the first back reference, so indexes 2 and 5 give -3 and the first
// row leads. A row with no key, no back reference or only a dead referrer has index 0 and comes
// ahead of the others.
int PLIST_old_compare_rows(const PLIST_row* a, const PLIST_row* b) {
    const auto index = [](const PLIST_row* row) {
        const Tag key = row->ask_key_member();
        const int back = Code(RM_RECORD_INDEX_MEMBER_BACK_REFERENCE);
        if (key == NULL_TAG || rm503(key, back) < 1) return 0;
        const OM::Object* referrer = TAG_ask_pointer_of_tag(rm404(key, back, 1));
        if (!referrer || IsStubOrTombstone(referrer)) return 0;
        int memberIndex = 0;
        rm506(key, back, 1, nullptr, nullptr, &memberIndex);
        return memberIndex;
    };
    return index(a) - index(b);
}

// Reads all of the column's preferences, changes the one colour and writes them back, so the
// others are kept. Returns false, changing nothing, for a column that is not a parts-list column.
bool PLIST_old_set_column_text_color(TABNOT_col* column, void* data) {
    auto* plistColumn = dynamic_cast<PLIST_col*>(column);
    if (!plistColumn) return false;
    PLIST_col_prefs_s prefs{};
    plistColumn->ask_prefs(&prefs);
    prefs.cell_prefs.text_color = static_cast<const ColorData*>(data)->color;
    plistColumn->set_prefs(&prefs);
    plistColumn->free_prefs(&prefs);
    return true;
}
