// Old tabular notes of the oldest releases become current tables: grid, preferences, texts,
// title row, placement; the old objects go.
#include "table/no/ind/tabnot_old_convert.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "hostrel/attribute_index.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/expression.hpp"
#include "hostrel/matrix.hpp"
#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/part_leaf.hpp"
#include "hostrel/record.hpp"
#include "hostrel/update.hpp"
#include "hostrel/user_attributes.hpp"
#include "hostrel/wcs.hpp"
#include "molvane/entity_display.hpp"
#include "molvane/view.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/lettering.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_cell_module.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_entity.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_old_sets.hpp"
#include "table/no/ind/tabnot_pre_qj2_cell.hpp"
#include "table/no/ind/tabnot_pre_qj2_col.hpp"
#include "table/no/ind/tabnot_pre_qj2_row.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_ss_cell.hpp"
#include "table/no/ind/tabnot_xess_client_object.hpp"
#include "yarrowby/font.hpp"
#include "zentrak/error.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/om_attribute.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/user_name.hpp"

namespace {

using namespace Orvik;
using Table::Note::HeldCellPrefs;
using Table::Note::HeldSectionPrefs;

constexpr int kTableEntityType = 165;
// The largest index a stored range may give, and also the mark for a range that runs to the end,
// since the loops stop at the note's own row and column counts anyway.
constexpr int kLastIndex = 65535;
constexpr int kTagAttributeType = 9;

// Null for a missing cell, a cell without a client and a client of another class alike, so callers
// test one pointer. The static_cast holds only because the class was tested first.
TABNOT_xess_client_object* XessClient(const TABNOT_pre_qj2_cell* cell) {
    OM::Object* client = cell ? cell->ask_client() : nullptr;
    return TABNOT_is_xess_client(client) ? static_cast<TABNOT_xess_client_object*>(client)
                                         : nullptr;
}

// Old indices counted from 0, not stored addresses, with both ends included: {0, 0, 1, 2} holds
// two rows and three columns.
struct Range {
    int r0, c0, r1, c1;
    bool Holds(int i, int j) const { return i >= r0 && i <= r1 && j >= c0 && j <= c1; }
};

// Turns the four stored addresses, in the order row, column, row, column, into old indices, and
// widens whatever cannot be used. With 10 rows starting at 0, a last row stored as -2 becomes 9
// and stays, while one stored as 12 lies past the grid and becomes 65535, the open end.
Range RangeOf(const TABNOT_entity& note) {
    const auto& stored = note.att_tabnote_range();
    Range range{TABNOT_old_row_index(&note, stored[0]), TABNOT_old_col_index(&note, stored[1]),
                TABNOT_old_row_index(&note, stored[2]), TABNOT_old_col_index(&note, stored[3])};
    const auto inside = [](int index) { return index >= 0 && index <= kLastIndex; };
    if (!inside(range.r0)) range.r0 = 0;
    if (!inside(range.c0)) range.c0 = 0;
    if (!inside(range.r1)) range.r1 = kLastIndex;
    if (!inside(range.c1)) range.c1 = kLastIndex;
    // A start beyond the grid would leave nothing inside, so the whole range is given up, columns
    // along with rows, and the full note is shown.
    if (range.r0 >= note.att_nm_rows() || range.c0 >= note.att_nm_cols())
        range = {0, 0, kLastIndex, kLastIndex};
    if (range.r1 >= note.att_nm_rows()) range.r1 = kLastIndex;
    if (range.c1 >= note.att_nm_cols()) range.c1 = kLastIndex;
    return range;
}

// Raises and does not come back, so the checks that call it need no else branch. The message
// carries the note's tag and the stored attribute that does not fit.
[[noreturn]] void Refuse(const TABNOT_entity& note, const char* attribute,
                         const std::string& what) {
    GM_RAISE(TABNOT_ERR_BAD_OLD_NOTE, "old note %u: %s %s", note.GetTag(), attribute, what.c_str());
}

// Every read the conversion makes of the note's arrays, checked before anything is made.
void CheckAddressing(const TABNOT_entity& note, int titleRow, bool hasTitle) {
    if (note.att_nm_alloc_rows() < 0) Refuse(note, "nm_alloc_rows", "is negative");
    if (note.att_nm_alloc_cols() < 0) Refuse(note, "nm_alloc_cols", "is negative");
    // Multiplied in 64 bits, because 70000 by 70000 no longer fits an int. The cell array may be
    // longer than this product but not shorter.
    const long long entries =
        static_cast<long long>(note.att_nm_alloc_rows()) * note.att_nm_alloc_cols();
    if (static_cast<long long>(note.att_cells().size()) < entries)
        OM::VariableObject::ThrowIndexOutOfRange(static_cast<int>(note.att_cells().size()));
    // MakeGrid reads one height per row and one width per column by index, so each array must
    // reach its count; further entries do no harm.
    if (note.att_row_heights().size() < static_cast<std::size_t>(note.att_nm_rows()))
        Refuse(note, "row_heights", "has fewer entries than nm_rows");
    if (note.att_col_widths().size() < static_cast<std::size_t>(note.att_nm_cols()))
        Refuse(note, "col_widths", "has fewer entries than nm_cols");
    // The title's row is read from the heights on its own and need not lie below nm_rows. Finding
    // the title cell does not prove its row either: with 10 allocated columns, row -2 and column
    // 25 still address entry 5.
    if (hasTitle &&
        (titleRow < 0 || static_cast<std::size_t>(titleRow) >= note.att_row_heights().size()))
        Refuse(note, "row_heights", "has no entry for the title cell's row");
}

// The part's default cell preferences, replaced while the table's cells are made and put back on
// every way out.
class InstalledCellDefaults {
public:
    // The part's own defaults must be read before the new ones go in, or the new ones would be
    // saved and later put back as if they were the part's.
    explicit InstalledCellDefaults(const TABNOT_cell_prefs_t& installed) {
        TABNOT_cell_ask_default_prefs(&m_saved.record);
        TABNOT_cell_set_default_prefs(&installed);
    }
    // A copy would put the saved defaults back a second time, over whatever had been set in
    // between.
    InstalledCellDefaults(const InstalledCellDefaults&) = delete;
    InstalledCellDefaults& operator=(const InstalledCellDefaults&) = delete;
    ~InstalledCellDefaults() { Restore(); }
    // May be called ahead of the destructor, which then finds the flag set and does nothing. The
    // flag is set before the call, so a call that raises is not repeated while the stack unwinds.
    void Restore() {
        if (m_restored) return;
        m_restored = true;
        TABNOT_cell_set_default_prefs(&m_saved.record);
    }

private:
    HeldCellPrefs m_saved;
    bool m_restored = false;
};

void SetLine(int line[3], int color, int font, int width) {
    line[TABNOT_CFW_COLOR] = color;
    line[TABNOT_CFW_FONT] = font;
    line[TABNOT_CFW_WIDTH] = width;
}

// Every reference of the note's referrers through a tag attribute points at the section.
void PointReferrersAt(Tag note, Tag section) {
    for (const Tag referrer : OM_ask_referencing_objects(note)) {
        // The section may itself refer to the note; that reference is left alone, or the section
        // would end up pointing at itself.
        if (referrer == section) continue;
        for (const OM::AttributeId& id : OM::OM_ask_referring_attributes(referrer, note)) {
            if (OM_ask_attribute_type(id) != kTagAttributeType) continue;
            if (OM::Registry::Attribute(id).position < 0) {  // an optional tag holds one
                OM::OM_set_opt_att(TAG_ask_pointer_of_tag(referrer), id, section);
                continue;
            }
            std::vector<Tag> tags = OM_ask_tags(referrer, id);
            // One tag and a type with nothing above its low 16 bits is written as a single tag.
            // Anything else is written as a list in which each mention of the note is swapped and
            // the other tags keep their places: a, note, b, note becomes a, section, b, section.
            if (tags.size() == 1 && OM::Registry::Attribute(id).type >> 16 == 0) {
                OM_set_tag(referrer, id, section);
                continue;
            }
            std::replace(tags.begin(), tags.end(), note, section);
            OM_set_tags(referrer, id, std::move(tags));
        }
    }
}

using HeldOriginData = Memory::SmBlock<ASSOC_point_data_s>;

// The next "drf_%d" to try in each part during one run. Every name below it is known there, so
// the first free one is what a search from 0 finds, without searching from 0 for every note. It
// only moves past names that exist, so a name whose expression could not be made (or was taken
// back with its note) is tried again.
class DrawTagNames {
public:
    std::string FirstFree(Tag part) {
        // A part met for the first time starts at 0, the value the map gives a new entry. If drf_0
        // and drf_1 exist there, the answer is drf_2 and 2 is remembered, so the next call tests
        // drf_2 again before it moves on.
        int& next = m_next[part];
        std::string name = Name(next);
        while (EXP_ask_exp_tag_of_var(part, name.c_str()) != NULL_TAG) name = Name(++next);
        return name;
    }

private:
    static std::string Name(int n) { return "drf_" + std::to_string(n); }
    std::unordered_map<Tag, int> m_next;
};
DrawTagNames* g_runNames = nullptr;  // those of the running TABNOT_convert_to_qj2

// The note's drawing condition: its own expression in the section's part, else a system
// expression there naming it across parts; none when that cannot be made.
void SetConditionalDraw(const TABNOT_entity& note, TABNOT_section* section) {
    // A condition tag that leads to no expression ends here, and the section is left without a
    // condition.
    const auto* expression = dynamic_cast<const EXP_expression*>(
        TAG_ask_pointer_of_tag(note.ask_conditional_draw_tag()));
    if (!expression) return;
    const Tag part = section->GetOwningPart();
    if (expression->GetOwningPart() == part) {
        section->set_conditional_draw_tag(expression->GetTag());
        return;
    }
    // Used only when a note is converted outside TABNOT_convert_to_qj2; the search then starts
    // from 0 for this one note.
    DrawTagNames local;
    const std::string name = (g_runNames ? *g_runNames : local).FirstFree(part);
    const EXP_generic& generic = *expression;
    // For the name drf_0, a part leaf of bracket and a left-hand side of p12 the definition reads
    // drf_0="bracket"::p12.
    const std::string definition =
        name + "=\"" +
        PART_get_stripped_leaf(PART_ask_filename_of_part(expression->GetOwningPart())) +
        "\"::" + generic.GetLHS();
    Tag made = NULL_TAG;
    if (EXP_create_system_exp(part, definition.c_str(), &made) == EXP_OK)
        section->set_conditional_draw_tag(made);
}

// The name is the one read before the table was made: the note's own goes with its referrers.
void PlaceSection(const TABNOT_entity& note, TABNOT* table, TABNOT_section* section,
                  ASSOC_point_data_s* originData, const UString& name) {
    // The origin record still names the note as its annotation, so it is turned to the section
    // before it is handed on. The block stays with the caller, which frees it after this function
    // returns; null means the note had no such record.
    if (originData) {
        originData->annotation = section->GetTag();
        section->set_associative_origin(originData);
    }
    es0030(note.GetTag(), section->GetTag());
    es0030(note.GetTag(), table->GetTag());
    rmwdsp(table->GetTag(), 5, 0);
    OCC_made_occurrenced(table->GetTag());
    // A removal that takes nothing away would leave the loop running for ever.
    // The drawing library's records themselves: the entity operations of the stand-in leave
    // view dependency to it.
    for (Tag view = ES_VDG_ask_first_view(section->GetTag()); view != NULL_TAG;) {
        // The first view is asked for again after each removal, so the loop ends when the section
        // depends on no view at all.
        ES_VDG_remove_dependent_in_view(section->GetTag(), view);
        const Tag next = ES_VDG_ask_first_view(section->GetTag());
        if (next == view)
            GM_RAISE(TABNOT_ERR_BAD_OLD_NOTE, "old note %u: its section keeps view %u",
                     note.GetTag(), view);
        view = next;
    }
    // The note's views are added only once the section's own are gone, so the section ends up in
    // the views the note was in. The test before each call keeps a view from being added twice.
    if (ES_VDG_ask_view_count(note.GetTag()) > 0)
        for (const Tag view : ES_VDG_ask_all_views(note.GetTag()))
            if (!ES_VDG_is_dependent_in_view(section->GetTag(), view))
                ES_VDG_make_dependent_in_view(section->GetTag(), view);
    SetConditionalDraw(note, section);
    PointReferrersAt(note.GetTag(), section->GetTag());
    Tag matrix = ES_ask_matrix_tag_of_entity(note.GetTag());
    // Table and section share one matrix. A note without its own gets an identity matrix made in
    // the note's part, and the conversion goes on; the message is written only at checking level 2
    // or above.
    if (matrix == NULL_TAG) {
        matrix = ES_create_matrix_in_part(note.GetOwningPart(), RM_identity_matrix, 0);
        if (MACH__checking_level >= 2)
            ERROR_note("tabnot_old_convert_to_qj2", __LINE__, 0, "No CSYS defined for object ");
    }
    ES_set_matrix_of_entity(table->GetTag(), matrix);
    ES_set_matrix_of_entity(section->GetTag(), matrix);
    if (!name.empty()) {
        OM::UserObjectName::Set(section->GetTag(), name);
        at020(section->GetTag());
    }
    ES_copy_all_attributes(note.GetTag(), section->GetTag(), false);
}

// What MakeGrid learned about the new table. The row vectors run parallel, as do the column
// vectors: entry i belongs to the table's row i as long as no row is put in front of it.
struct Grid {
    std::vector<int> oldRowOf;  // per new row, the old row index it shows
    std::vector<int> oldColOf;
    std::vector<bool> rowPlaceholder;
    std::vector<bool> colPlaceholder;
    // The column that takes the title cell; null when no old column lies inside the range.
    TABNOT_col* firstRealCol = nullptr;
};

// Rows, then columns: the old rows and columns inside the range, and placeholders for those
// outside it in a spreadsheet table. Each new row and column remembers its old index, so a
// plain table that leaves out several rows still shows each old cell in its own place.
Grid MakeGrid(const TABNOT_entity& note, TABNOT* table, const Range& range, bool spreadsheet) {
    Grid grid;
    // With 5 old rows and a range of 1 to 3, a plain table gets three rows that remember 1, 2 and
    // 3, and a spreadsheet table gets five, with placeholders at 0 and 4. Each row goes in at -1
    // and its entries are pushed in the same turn, since FillCells finds them by position.
    for (int i = 0; i < note.att_nm_rows(); ++i) {
        const bool inside = i >= range.r0 && i <= range.r1;
        if (inside)
            table->add_row(-1, TABNOT_rowFactory::object(table->GetTag(), note.att_row_heights(i)));
        else if (spreadsheet)
            table->add_row(-1, TABNOT_pre_qj2_rowFactory::object(table->GetTag()));
        else
            continue;
        grid.oldRowOf.push_back(i);
        grid.rowPlaceholder.push_back(!inside);
    }
    for (int j = 0; j < note.att_nm_cols(); ++j) {
        const bool inside = j >= range.c0 && j <= range.c1;
        if (inside) {
            TABNOT_col* col = TABNOT_colFactory::object(table->GetTag(), note.att_col_widths(j));
            table->add_col(-1, col);
            if (!grid.firstRealCol) grid.firstRealCol = col;
        } else if (spreadsheet) {
            table->add_col(-1, TABNOT_pre_qj2_colFactory::object(table->GetTag()));
        } else {
            continue;
        }
        grid.oldColOf.push_back(j);
        grid.colPlaceholder.push_back(!inside);
    }
    return grid;
}

// The last row or column follows the border alone, even when it is also the first. Elsewhere the
// general grid switch must be on, and then the first line has its own flag: with grid on,
// firstLine off and laterLines on, row 0 shows no line below it and row 1 does.
bool LineShows(bool last, bool border, bool grid, bool first, bool firstLine, bool laterLines) {
    if (last) return border;
    return grid && (first ? firstLine : laterLines);
}

void WriteText(TABNOT_cell* cell, const TABNOT_pre_qj2_cell* old, TEXT_owned_t held,
               bool underlined) {
    // The wrapped copy is built from the held text before reset frees that text, so reading and
    // replacing in one statement is in order.
    if (underlined) held.reset(TABNOT_old_underline_text(held.get()));
    cell->replace(held.get());
    if (const TABNOT_xess_client_object* client = XessClient(old)) {
        TEXT_owned_t eval(client->ask_eval_string());
        if (eval && !TEXT_is_empty(eval.get()))
            OM_set_text(cell->GetTag(), TABNOT_cell::eval_stringAttId, eval.get());
    }
    // Emptying the old text changes the note itself, which is one reason TABNOT_old_convert_table
    // opens a rollback scope before any of this runs.
    const TEXT_owned_t empty(TEXT_create(""));
    OM_set_text(old->GetTag(), PMTEXT::pm_stringAttId, empty.get());
}

// Runs over the new table's rows and columns but looks up old cells through the indices kept in
// the grid, so i and j are new positions throughout. The table must have its cells already, which
// is why the caller updates it first.
void FillCells(const TABNOT_entity& note, TABNOT* table, const Grid& grid, bool spreadsheet,
               bool border, const int header[3]) {
    for (int i = 0; i < table->ask_nm_rows(); ++i) {
        TABNOT_row* row = table->ask_ith_row(i);
        const bool rowPlaceholder = grid.rowPlaceholder[static_cast<std::size_t>(i)];
        if (!rowPlaceholder) row->set_header_line_display(header);
        TABNOT_section* section = row->ask_section();
        bool placeholder = rowPlaceholder;
        for (int j = 0; j < table->ask_nm_cols(); ++j) {
            TABNOT_col* col = table->ask_ith_col(j);
            const bool colPlaceholder = grid.colPlaceholder[static_cast<std::size_t>(j)];
            placeholder = placeholder || colPlaceholder;
            if (!colPlaceholder && section) section->set_col_header_line_display(col, header);
            const TABNOT_pre_qj2_cell* old =
                TABNOT_old_ask_cell(&note, grid.oldRowOf[static_cast<std::size_t>(i)],
                                    grid.oldColOf[static_cast<std::size_t>(j)]);
            TABNOT_cell* cell = TABNOT_ask_cell_at_row_col(row, col);
            if (!cell) continue;
            const bool bottom = LineShows(
                section && section->ask_last_row() == row, border, note.att_use_grid_lines(),
                i == 0, note.att_use_row_hdr_grid_lines(), note.att_use_horiz_grid_lines());
            const bool right = LineShows(
                section && section->ask_last_col() == col, border, note.att_use_grid_lines(),
                j == 0, note.att_use_col_hdr_grid_lines(), note.att_use_vert_grid_lines());
            // Starts from what the new cell already has, because TABNOT_old_cell_prefs leaves
            // several fields untouched when there is no old cell to read them from.
            HeldCellPrefs prefs;
            cell->ask_prefs(&prefs.record);
            bool underlined = false;
            TABNOT_old_cell_prefs(&note, old, i, j, bottom, right, &prefs.record, &underlined,
                                  placeholder, cell);
            TEXT_owned_t text;
            if (old && spreadsheet) {
                // In a spreadsheet table an old cell needs the spreadsheet cell class, so the cell
                // made with the grid is replaced. The variable must follow to the new cell, or the
                // text below would be written into the one just taken out.
                TABNOT_ss_cell* ss =
                    TABNOT_ss_cellFactory::object(table->GetTag(), 0, &prefs.record);
                cell->replace_cell(ss);
                cell = ss;
                text.reset(TABNOT_old_ss_text(old));
                if (const TABNOT_xess_client_object* client = XessClient(old);
                    client && client->ask_is_a_formula())
                    ss->set_is_a_formula(true);
            } else {
                cell->set_prefs(&prefs.record);
                if (old) text.reset(old->ask_raw_string());
            }
            // A position without an old cell still gets its preferences, and with them its lines,
            // but no text is written.
            if (old) WriteText(cell, old, std::move(text), underlined);
        }
    }
}

void AddTitleRow(const TABNOT_entity& note, TABNOT* table, const Grid& grid, bool spreadsheet,
                 bool border, const int header[3], const TABNOT_pre_qj2_cell* title, int tr,
                 int tc) {
    // Here the title cell is made before it has a place in the table, so its preferences start
    // from the part's defaults and no new cell is passed on. TABNOT_old_cell_prefs then skips its
    // size tests and, in an auto-sized note, gives both fit methods 6 and 7.
    HeldCellPrefs prefs;
    TABNOT_cell_ask_default_prefs(&prefs.record);
    bool underlined = false;
    TABNOT_old_cell_prefs(&note, title, tr, tc, true, note.att_use_grid_lines(), &prefs.record,
                          &underlined, false, nullptr);
    TABNOT_cell* cell = spreadsheet ? static_cast<TABNOT_cell*>(TABNOT_ss_cellFactory::object(
                                          table->GetTag(), 0, &prefs.record))
                                    : TABNOT_cellFactory::object(table->GetTag(), 0, &prefs.record);
    TEXT_owned_t text(title->ask_raw_string());
    if (underlined) text.reset(TABNOT_old_underline_text(text.get()));
    cell->replace(text.get());
    TABNOT_row* row = TABNOT_rowFactory::object(table->GetTag(), note.att_row_heights(tr));
    // Position 0 moves each body row down by one, so the indices kept in the grid no longer match
    // the table. FillCells must therefore have finished before this.
    table->add_row(0, row);
    if (grid.firstRealCol) {
        if (TABNOT_cell* placed = TABNOT_ask_cell_at_row_col(row, grid.firstRealCol)) {
            // The title takes the place of the cell the new row had in that column, and the
            // displaced cell is logged for deletion because no row holds it any more.
            placed->replace_cell(cell);
            UPDATE_log_object_to_delete(placed->GetTag());
        }
    }
    // Everything else in the row is merged under the title, on either side of it. The title is
    // left out of the list, since it is the cell the others are merged into.
    std::vector<TABNOT_cell*> children;
    for (int k = 0; k < row->ask_nm_cells(); ++k)
        if (TABNOT_cell* child = row->ask_ith_cell(k); child && child != cell)
            children.push_back(child);
    if (!children.empty())
        cell->add_merge_children(static_cast<int>(children.size()), children.data());
    // The right edge of the merged row is drawn by its last cell, so without a border that cell's
    // right line is made invisible. Only the font entry changes; color and width stay as they
    // were.
    if (!border && row->ask_nm_cells() > 0) {
        TABNOT_cell* last = row->ask_ith_cell(row->ask_nm_cells() - 1);
        HeldCellPrefs lastPrefs;
        last->ask_prefs(&lastPrefs.record);
        lastPrefs.record.right_line_cfw[TABNOT_CFW_FONT] = TABNOT_FONT_INVISIBLE;
        last->set_prefs(&lastPrefs.record);
    }
    row->set_header_line_display(header);
}

// What the conversion does with an old cell that no table takes: its client goes with the run,
// its link is cleared; answers the cells, to go at the next update.
std::vector<Tag> DropOldCells(const TABNOT_entity& note, Table::Note::HeldClientSet& clients) {
    std::vector<Tag> dropped;
    const auto& cells = note.att_cells();
    // This also runs for notes that never reached CheckAddressing, so it limits itself: an array
    // of 40 entries with 5 by 6 allocated gives 30. Raising negative columns to 0 keeps two
    // negative counts from multiplying into a positive one.
    const long long entries =
        std::min<long long>(static_cast<long long>(cells.size()),
                            std::max(0LL, static_cast<long long>(note.att_nm_alloc_rows()) *
                                              std::max(0, note.att_nm_alloc_cols())));
    for (long long k = 0; k < entries; ++k) {
        auto* cell = dynamic_cast<TABNOT_pre_qj2_cell*>(
            TAG_ask_pointer_of_tag(cells[static_cast<std::size_t>(k)]));
        if (!cell) continue;
        // Clients are only collected here and are deleted at the end of the run. The cell's link
        // is cleared at once, as the cell waits for the next update and may outlast its client.
        if (OM::Object* client = cell->ask_client(); TABNOT_is_xess_client(client))
            clients->Insert(client);
        OM_set_pointer(cell->GetTag(), TABNOT_pre_qj2_cell::client_objectAttId, NULL_TAG);
        dropped.push_back(cell->GetTag());
    }
    return dropped;
}

void LogForDelete(const std::vector<Tag>& objects) {
    for (const Tag object : objects) UPDATE_log_object_to_delete(object);
}

}  // namespace

// The pointer is tested before the class is read through it, so the order of the three conditions
// matters. Subclasses count as well.
bool TABNOT_is_xess_client(const OM::Object* object) {
    return object && OM_valid_pointer(object) &&
           OM::IsSubClass(object->GetClassId(), TABNOT_xess_client_objectClassId);
}

// Answers a new text that the caller owns and leaves the given one as it was; null gives null.
TEXT_s* TABNOT_old_underline_text(const TEXT_s* text) {
    if (!text) return nullptr;
    TEXT_s* wrapped = TEXT_create("<U>");
    TEXT_append(wrapped, text);
    TEXT_append_utf8(wrapped, "<U>");
    return wrapped;
}

// Without a client the cell is no formula, yet its text is still examined and may call for a
// spreadsheet by itself.
bool TABNOT_old_cell_needs_spreadsheet(const TABNOT_pre_qj2_cell* old) {
    const TEXT_owned_t text(old->ask_raw_string());
    const TABNOT_xess_client_object* client = XessClient(old);
    return TABNOT_cell_is_string_complex(text.get(), client && client->ask_is_a_formula());
}

// The caller owns the answer on each way out: an empty text without a client, the converted text,
// or the raw text when the conversion answers null. The conversion works on a copy rebuilt from
// UTF-8, which keeps the raw text at hand for that last case.
TEXT_s* TABNOT_old_ss_text(const TABNOT_pre_qj2_cell* old) {
    const TABNOT_xess_client_object* client = XessClient(old);
    if (!client) return TEXT_create("");
    TEXT_owned_t raw(old->ask_raw_string());
    const TEXT_owned_t locale(TEXT_create(TEXT_convert_to_utf8(raw.get()).c_str()));
    if (TEXT_s* converted =
            TABNOT_cell_convert_ss_text_to_pmtext(locale.get(), client->ask_eval_dec_places()))
        return converted;
    return raw.release();
}

// Removes one method in place and answers the new count, keeping the others in order. Dropping 7
// from {3, 7} leaves {3}, then method 1 is added, so the answer is 2 with {3, 1}.
int TABNOT_old_drop_fit_method(int count, int methods[TABNOT_MAX_FIT_METHODS], int method) {
    if (count <= 0) {
        methods[0] = 1;
        return 1;
    }
    int kept = 0;
    // Entries can be moved down within the same array because kept never runs ahead of k.
    for (int k = 0; k < count && k < TABNOT_MAX_FIT_METHODS; ++k)
        if (methods[k] != method) methods[kept++] = methods[k];
    const auto holds = [&](int m) {
        return std::find(methods, methods + kept, m) != methods + kept;
    };
    // Method 1 comes back unless it is still there or 6 and 7 both remain. It therefore cannot be
    // dropped on its own: {1} without 1 becomes {1} again. A full array takes no addition.
    if (!holds(1) && !(holds(6) && holds(7)) && kept < TABNOT_MAX_FIT_METHODS) methods[kept++] = 1;
    for (int k = kept; k < TABNOT_MAX_FIT_METHODS; ++k) methods[k] = 0;
    return kept;
}

// Writes the old cell's look into a record the caller has already filled. Without an old cell the
// format, font, height, justification and similar fields keep the caller's values, while lines,
// spacing, fit methods and spreadsheet position are set in either case.
void TABNOT_old_cell_prefs(const TABNOT_entity* note, const TABNOT_pre_qj2_cell* old, int row,
                           int col, bool bottomShows, bool rightShows, TABNOT_cell_prefs_t* prefs,
                           bool* underlined, bool placeholder, const TABNOT_cell* newCell) {
    *underlined = false;
    if (old) {
        const TEXT_owned_t raw(old->ask_raw_string());
        const TABNOT_xess_client_object* client = XessClient(old);
        // Only a formula keeps its stored format and decimal places; other content is shown as
        // format 1 with precision 0, whatever its client says.
        if (client && client->ask_is_a_formula()) {
            prefs->format = TABNOT_old_format(client->ask_format(), TEXT_ask_utf8(raw.get()));
            prefs->precision = client->ask_eval_dec_places();
        } else {
            prefs->format = 1;
            prefs->precision = 0;
        }
        prefs->text_font = old->att_zt_font();
        prefs->text_height = old->att_zt_text_height();
        prefs->horiz_just = old->att_horiz_just();
        prefs->vert_just = old->att_vert_just();
        prefs->text_angle = old->att_text_angle();
        prefs->text_slant = old->att_is_italic() ? 15.0 : 0.0;
        prefs->is_vertical = old->att_is_vertical();
        prefs->strikethru = old->att_strikethru();
        prefs->is_hidden = old->att_is_hidden();
        prefs->text_density = old->att_is_bold() ? TABNOT_WIDTH_HEAVY : TABNOT_WIDTH_OF_ENTITY;
        *underlined = old->att_is_underlined();
    }
    prefs->text_aspect_ratio = note->att_aspect_ratio();
    prefs->line_space_factor = 1.0;
    prefs->char_space_factor = 1.0;
    prefs->text_color = TABNOT_COLOR_OF_ENTITY;
    SetLine(prefs->bottom_line_cfw, -1, bottomShows ? TABNOT_FONT_OF_ENTITY : TABNOT_FONT_INVISIBLE,
            TABNOT_WIDTH_OF_ENTITY);
    SetLine(prefs->right_line_cfw, -1, rightShows ? TABNOT_FONT_OF_ENTITY : TABNOT_FONT_INVISIBLE,
            TABNOT_WIDTH_OF_ENTITY);
    prefs->nm_fit_methods = 0;
    std::fill(std::begin(prefs->fit_methods), std::end(prefs->fit_methods), 0);
    // A placeholder keeps an empty list. Otherwise a wrapped cell in an auto-sized note gets {3,
    // 6, 7}, and a wrapped cell in a note of fixed sizes gets {3, 1}.
    if (!placeholder) {
        int& count = prefs->nm_fit_methods;
        if (old && old->att_is_wrapped()) prefs->fit_methods[count++] = 3;
        if (note->att_auto_size_cells()) {
            const TABNOT_row* newRow = newCell ? newCell->ask_row() : nullptr;
            const TABNOT_col* newCol = newCell ? newCell->ask_col() : nullptr;
            // Method 6 goes with the row's height and 7 with the column's width. A row or column
            // within 1e-6 of zero does not get its method, so a wrapped cell in a zero-height row
            // gets only {3, 7}.
            if (!newCell || (newRow && std::fabs(newRow->ask_height()) > 1e-6))
                prefs->fit_methods[count++] = 6;
            if (!newCell || (newCol && std::fabs(newCol->ask_width()) > 1e-6))
                prefs->fit_methods[count++] = 7;
        } else {
            prefs->fit_methods[count++] = 1;
        }
    }
    prefs->referenced_spreadsheet = nullptr;
    prefs->ss_sheet = 1;
    // The spreadsheet row counts from 1 and the column from 0: row 0 and column 2 are stored as 1
    // and 2.
    prefs->ss_row = row + 1;
    prefs->ss_col = col;
    // Comes after the old cell's fields are copied, so it also catches a font number below 1 that
    // was stored in the old note. The replacement font is added to the note's own part, and its
    // number there is used. The text height below is treated the same way.
    if (prefs->text_font < 1) {
        int number = 0;
        ZTFONT_add_font("blockfont", 0, ZTFONT_ask_fte_tag_of_part(note->GetOwningPart()), &number);
        prefs->text_font = number;
    }
    if (prefs->text_height < 1e-10) prefs->text_height = ANN_GBL_ask_char_size();
}

// Puts back the sizes measured before an update wherever that update changed them. A column
// recorded as 20 that came out as 26 is set to 20 again, and method 7 is dropped from its cells,
// or the next update could widen it once more. Rows do the same with method 6.
void TABNOT_old_restore_sizes(TABNOT* table, const std::vector<double>& heights,
                              const std::vector<double>& widths) {
    const auto drop = [](TABNOT_cell* cell, int method) {
        if (!cell) return;
        int methods[TABNOT_MAX_FIT_METHODS] = {};
        const int count = cell->ask_fit_methods(methods);
        const int kept = TABNOT_old_drop_fit_method(count, methods, method);
        cell->set_fit_methods(kept, methods);
    };
    bool changed = false;
    // Stops at the shorter of the table and the list, so a list taken from a smaller table leaves
    // the further columns alone.
    for (int j = 0; j < table->ask_nm_cols() && static_cast<std::size_t>(j) < widths.size(); ++j) {
        TABNOT_col* col = table->ask_ith_col(j);
        if (std::fabs(col->ask_width() - widths[static_cast<std::size_t>(j)]) <= 1e-6) continue;
        col->set_width(widths[static_cast<std::size_t>(j)]);
        for (int i = 0; i < table->ask_nm_rows(); ++i)
            drop(TABNOT_ask_cell_at_row_col(table->ask_ith_row(i), col), 7);
        changed = true;
    }
    for (int i = 0; i < table->ask_nm_rows() && static_cast<std::size_t>(i) < heights.size(); ++i) {
        TABNOT_row* row = table->ask_ith_row(i);
        if (std::fabs(row->ask_height() - heights[static_cast<std::size_t>(i)]) <= 1e-6) continue;
        row->set_height(heights[static_cast<std::size_t>(i)]);
        for (int k = 0; k < row->ask_nm_cells(); ++k) drop(row->ask_ith_cell(k), 6);
        changed = true;
    }
    // One update after all columns and rows, and none at all when each size held.
    if (changed) table->do_update(0x1F);
}

// Reads and checks the note first, then makes the table, builds the grid, updates, fills the cells
// and adds the title row, in that order. Null means that no table was made: the object is not
// exactly a TABNOT_entity, or it has no rows or no columns, in which case it is logged for
// deletion here. A note whose arrays do not fit its counts raises instead.
TABNOT* TABNOT_old_create_table(TABNOT_entity* note) {
    if (!note || note->GetClassId() != TABNOT_entityClassId) return nullptr;
    const bool hasTitleFlag = note->att_use_title_cell();
    const int tr = hasTitleFlag ? TABNOT_old_row_index(note, note->att_title_cell()[0]) : -3;
    const int tc = hasTitleFlag ? TABNOT_old_col_index(note, note->att_title_cell()[1]) : -3;
    // Only a title flag that leads to a real cell counts from here on; a flag whose address finds
    // nothing gives a table without a title row.
    const TABNOT_pre_qj2_cell* title = hasTitleFlag ? TABNOT_old_ask_cell(note, tr, tc) : nullptr;
    const bool border = note->att_table_border_type() == 2 || note->att_table_border_type() == 3;
    const int header[3] = {-1, border ? TABNOT_FONT_OF_ENTITY : TABNOT_FONT_INVISIBLE,
                           TABNOT_WIDTH_OF_ENTITY};
    const Range range = RangeOf(*note);
    if (note->att_nm_rows() < 1 || note->att_nm_cols() < 1) {
        UPDATE_log_object_to_delete(note->GetTag());
        return nullptr;
    }
    CheckAddressing(*note, tr, title != nullptr);

    bool spreadsheet = false;
    for (int i = 0; i < note->att_nm_rows() && !spreadsheet; ++i) {
        for (int j = 0; j < note->att_nm_cols() && !spreadsheet; ++j) {
            const TABNOT_pre_qj2_cell* old = TABNOT_old_ask_cell(note, i, j);
            if (!old) continue;
            // A plain table leaves out rows and columns beyond the range, so an old cell found
            // there forces the spreadsheet kind, which keeps them as placeholders. The title is
            // exempt, because it gets a row of its own, and is judged by its content like the
            // cells inside.
            const bool inside = range.Holds(i, j) || old == title;
            spreadsheet = inside ? TABNOT_old_cell_needs_spreadsheet(old) : true;
        }
    }
    // The title may sit in the allocated but unused part of the grid, where the loop above never
    // comes.
    if (title && !spreadsheet) spreadsheet = TABNOT_old_cell_needs_spreadsheet(title);

    HeldSectionPrefs sectionPrefs;
    TABNOT_section_ask_default_prefs(&sectionPrefs.record);
    sectionPrefs.record.max_height = 0.0;
    sectionPrefs.record.attach_point = TABNOT_ATTACH_TOP_LEFT;
    sectionPrefs.record.use_double_width_border = note->att_table_border_type() == 3;
    sectionPrefs.record.border_width = note->att_border_width();
    HeldOriginData originData(note->ask_origin_data());
    TABNOT* table = TABNOTFactory::object(note->GetTag(), note->ask_origin(), &sectionPrefs.record);
    const UString name = OM::UserObjectName::Get(note->GetTag());
    if (!name.empty()) OM::UserObjectName::Set(table->GetTag(), name);
    ES_copy_all_attributes(note->GetTag(), table->GetTag(), false);
    table->set_horiz_border_space_factor(0.4);
    table->set_vert_border_space_factor(0.4);

    HeldCellPrefs installed;
    TABNOT_cell_ask_default_prefs(&installed.record);
    installed.record.is_a_formula = false;
    installed.record.zero_display = 0;
    installed.record.nm_fit_methods = 0;
    std::fill(std::begin(installed.record.fit_methods), std::end(installed.record.fit_methods), 0);
    // The first cell of old row 0 with a text height of its own sets the height for the cells
    // about to be made; if none has one, the part's default stays.
    for (int j = 0; j < note->att_nm_cols(); ++j) {
        const TABNOT_pre_qj2_cell* old = TABNOT_old_ask_cell(note, 0, j);
        if (old && std::fabs(old->att_zt_text_height()) > 1e-6) {
            installed.record.text_height = old->att_zt_text_height();
            break;
        }
    }
    InstalledCellDefaults defaults(installed.record);

    const Grid grid = MakeGrid(*note, table, range, spreadsheet);
    if (TABNOT_section* section = table->ask_first_section())
        PlaceSection(*note, table, section, originData.get(), name);
    originData.reset();
    // The update runs while the replaced defaults are still in force, and they are put back right
    // after it. If anything raises before that, the destructor restores them.
    table->do_update(0x5F);
    defaults.Restore();

    FillCells(*note, table, grid, spreadsheet, border, header);
    table->set_start_row(note->att_start_row());
    table->set_start_col(note->att_start_col());
    // Last of all, because the title row goes in at the front and shifts the rows that FillCells
    // finds by position.
    if (title) AddTitleRow(*note, table, grid, spreadsheet, border, header, title, tr, tc);
    return table;
}

void TABNOT_old_convert_table(TABNOT_entity* note, Table::Note::HeldClientSet& clients) {
    // One note converts whole or not at all: a failure takes back its table and its changes.
    const OM::RollbackScope scope;
    TABNOT* table = TABNOT_old_create_table(note);
    if (!table) {
        // A note without rows or columns still leaves no orphans behind.
        if (note && note->GetClassId() == TABNOT_entityClassId)
            LogForDelete(DropOldCells(*note, clients));
        return;
    }
    // Must wait until the table is complete: the spreadsheet test, the formats and the evaluated
    // texts are read through the client links that this clears.
    std::vector<Tag> dropped = DropOldCells(*note, clients);
    std::vector<double> heights;
    std::vector<double> widths;
    // Taken before the full update, which may resize rows and columns to fit their texts; in an
    // auto-sized note these are the sizes that are restored.
    for (int i = 0; i < table->ask_nm_rows(); ++i)
        heights.push_back(table->ask_ith_row(i)->ask_height());
    for (int j = 0; j < table->ask_nm_cols(); ++j)
        widths.push_back(table->ask_ith_col(j)->ask_width());
    table->do_update(0x1F);
    if (note->att_auto_size_cells()) TABNOT_old_restore_sizes(table, heights, widths);
    // The update log is no part of the rollback: the old cells and the note are logged for
    // deletion once nothing of the conversion can fail, or a failure would lose them.
    dropped.push_back(note->GetTag());
    LogForDelete(dropped);
}

void TABNOT_convert_to_qj2() {
    DrawTagNames names;
    // Clears the global pointer on every way out, a raise included, so it never points at a name
    // counter that has gone out of scope.
    struct RunNames {
        explicit RunNames(DrawTagNames* names) { g_runNames = names; }
        ~RunNames() { g_runNames = nullptr; }
    } run(&names);
    const Tag part = CONTEXT_ask_work_part();
    Table::Note::HeldClientSet clients(part);
    RM_cycle_t cycle;
    RM_cycle_entities_by_type(part, kTableEntityType, &cycle);
    Tag entity = NULL_TAG;
    while (RM_next_entity_of_type(&cycle, &entity) != 0)
        if (auto* note = dynamic_cast<TABNOT_entity*>(TAG_ask_pointer_of_tag(entity)))
            TABNOT_old_convert_table(note, clients);
    // Reached only when no note raised. By now each converted note's cells have lost their links,
    // so no client is deleted while one of those cells still points at it.
    clients.DeleteMembers();
}
