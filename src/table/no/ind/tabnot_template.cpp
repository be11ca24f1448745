/*
 * Copies tables out of template parts into a working part and, the other way round, writes a table
 * out as a new template part. Inward, a name is turned into a path and a loaded part, the first
 * fitting table in it is copied, cut down to one section, placed, and marked with the locks it
 * brought along. Both directions find the copy through the map the transfer fills, and then repair
 * what still belongs to the source: parts-list data, view dependencies and font numbers. Inward
 * copies are made under rollback scopes, while template making relies on scope objects that
 * restore the session's parts and unload the new one.
 */
#include "table/no/ind/tabnot_template.hpp"

#include <string>
#include <unordered_map>
#include <vector>

#include "hostrel/entity.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/update.hpp"
#include "hostrel/wcs.hpp"
#include "hostrel/xfer.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view_dependency.hpp"
#include "orlith/font_type.hpp"
#include "oskaline/rtenv.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_col.hpp"
#include "table/no/ind/plist_prefs.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/plist_services.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_ss_cell.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "tressik/work_view.hpp"
#include "yarrowby/font.hpp"
#include "zentrak/env.hpp"
#include "zentrak/error.hpp"
#include "zentrak/filespec.hpp"
#include "zentrak/text.hpp"

namespace {

using namespace Orvik;

constexpr int kTableType = 165;
constexpr int kTableSubtype = 1;
// A transfer can pull in objects of these types along with the table; TABNOT_copy logs them for
// deletion again.
constexpr int kBroughtAlongTypes[] = {60, 62};
constexpr int kTemplateLogFlags = 0xF5F;

void RemoveAllViewDependencies(const RM_displayable_entity* entity) {
    ES_VDG_remove(entity->GetTag(), NULL_TAG);
}

// The copy's header rows, the rows its sections show and its columns lose every view.
void DropViewsOfParts(TABNOT* copy) {
    for (int i = 0; i < copy->ask_nm_header_rows(); ++i)
        RemoveAllViewDependencies(copy->ask_ith_header_row(i));
    for (TABNOT_section* section = copy->ask_first_section(); section;
         section = section->ask_next())
        for (int i = 0; i < section->ask_nm_rows(); ++i)
            RemoveAllViewDependencies(section->ask_ith_row(i));
    for (int i = 0; i < copy->ask_nm_cols(); ++i) RemoveAllViewDependencies(copy->ask_ith_col(i));
}

TABNOT* Transferred(const OM::Bimap& map, const TABNOT* table) {
    return TABNOT::TaggedObjectFromTag(OM_lookup_in_bimap(&map, table->GetTag()));
}

// Font numbers of one part's table mapped to another's, each asked once.
class FontMap {
public:
    FontMap(Tag sourcePart, Tag targetPart)
        : m_source(ZTFONT_ask_fte_tag_of_part(sourcePart)),
          m_target(ZTFONT_ask_fte_tag_of_part(targetPart)) {}
    // A font number has meaning only within its part, so the way goes from number to name in the
    // source and from name to number in the target, where the font is added if needed. A font
    // without a name, or one that could not be added, becomes 1. That fallback is kept too: if
    // font 7 has no name, 7 maps to 1 and the next cell with font 7 asks nothing.
    int Map(int font) {
        if (const auto found = m_mapped.find(font); found != m_mapped.end()) return found->second;
        const std::string name = ZTFONT_ask_font_name(font, m_source);
        int number = 0;
        if (!name.empty())
            ZTFONT_add_font(name.c_str(), Annot::Font::GetFontTypeAllowed(), m_target, &number);
        if (number < 1) number = 1;
        m_mapped.emplace(font, number);
        return number;
    }

private:
    Tag m_source;
    Tag m_target;
    std::unordered_map<int, int> m_mapped;
};

// The length is compared first because the subtraction is unsigned and would wrap for a text
// shorter than the tail.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Plain tables only: a subclass keeps its own locks.
void MarkTemplateLocks(TABNOT* table) {
    // The two table marks are only switched on here and never cleared, whereas the mark of each
    // body row is overwritten with that row's present lock, on or off.
    if (table->GetLockTableFormat()) table->SetLockedFormatFromTemplate(true);
    if (table->GetLockTableContents()) table->SetLockedContentFromTemplate(true);
    for (int i = 0; i < table->ask_nm_rows(); ++i) {
        TABNOT_row* row = table->ask_ith_row(i);
        row->store_m_isLockedFromTemplate(row->IsLocked());
    }
}

// The template part is the work, creation and displayed part while its copy updates, so that what
// the update makes (sections, sheets) is made there; the session's parts come back on every path.
class InPartScope {
public:
    // The session's parts are read in the initialisers, before the body replaces them; read later,
    // they would name the template part.
    explicit InPartScope(Tag part)
        : m_work(CONTEXT_ask_work_part()), m_current(RM_ask_current_part()), m_creation(part) {
        CONTEXT_set_work_part(part);
        RM_set_current_part(part);
    }
    ~InPartScope() {
        // A saved part may have gone while the scope was open. Its tag is then dead, and no part
        // is set in its place.
        CONTEXT_set_work_part(TAG_ask_pointer_of_tag(m_work) ? m_work : NULL_TAG);
        RM_set_current_part(TAG_ask_pointer_of_tag(m_current) ? m_current : NULL_TAG);
    }
    InPartScope(const InPartScope&) = delete;
    InPartScope& operator=(const InPartScope&) = delete;

private:
    Tag m_work;
    Tag m_current;
    OM::CreationPartScope m_creation;
};

// Unloads the template part on every path out of its making.
class UnloadOnExit {
public:
    explicit UnloadOnExit(Tag part) : m_part(part) {}
    ~UnloadOnExit() {
        // The test lets the part be unloaded by someone else in the meantime.
        if (TAG_ask_pointer_of_tag(m_part)) PART_unload(m_part, false, 1);
    }
    UnloadOnExit(const UnloadOnExit&) = delete;
    UnloadOnExit& operator=(const UnloadOnExit&) = delete;

private:
    Tag m_part;
};

}  // namespace

std::string TABNOT_ask_template_file_name(const std::string& name) {
    // With the manager active a name is no file path, so neither folder nor suffix is added.
    if (RTENV_ask_ztmanager_active()) return name;
    const char* folderValue = ENV_translate_variable("KVEL_TABLE_TEMPLATES");
    const std::string folder = folderValue ? folderValue : ".";
    std::string path;
    const bool absolute = (!name.empty() && name[0] == '\\') || name.find(':') != std::string::npos;
    if (absolute) {
        path = name;
        // A single leading backslash lacks a drive, while two mean a network path and stay as they
        // are. With the folder "D:\tpl", the name "\std\a" becomes "D:\std\a" and gets ".prt"
        // below. Where the folder has no drive either, _getdrive counts from 1 for A, so 3 gives
        // 'C'.
        if (name[0] == '\\' && (name.size() < 2 || name[1] != '\\')) {
            // A name on no drive takes the template folder's drive, else the current one.
            const char drive = folder.size() >= 2 && folder[1] == ':'
                                   ? folder[0]
                                   : static_cast<char>('A' + _getdrive() - 1);
            path = std::string(1, drive) + ":" + name;
        }
    } else {
        path = CFI_merge_filespec(folder, name);
    }
    if (path.size() >= 5 && !EndsWith(path, ".prt")) path += ".prt";
    return path;
}

TABNOT* TABNOT_copy(TABNOT* table, Tag owner) {
    const Tag sourcePart = table->GetOwningPart();
    const OM::Object* ownerObject = TAG_ask_pointer_of_tag(owner);
    // Without a live owner the copy goes to the work part; an owner that is itself a part is the
    // target, and for anything else the target is the part holding it.
    const Tag targetPart = !ownerObject ? CONTEXT_ask_work_part()
                           : ownerObject->GetClassId() == PART_partClassId
                               ? owner
                               : ownerObject->GetOwningPart();
    // Within one part the copy stays in the view of the original's first section. In another part
    // that view does not exist, so the work view is taken; if there is none, the sections get no
    // view.
    Tag view = NULL_TAG;
    if (targetPart == sourcePart) {
        if (const TABNOT_section* first = table->ask_first_section())
            view = ES_VDG_ask_first_view(first->GetTag());
    } else {
        view = DSS_VIEW_ask_work_view();
    }
    const OM::RollbackScope rollback;
    OM::Bimap map;
    const Tag source = table->GetTag();
    XFER_transfer_objects_directly(1, &source, targetPart, &map);
    TABNOT* copy = Transferred(map, table);

    // Texts with references are set again, so that what they refer to is found in the target.
    for (int r = 0; r < copy->ask_nm_rows(); ++r) {
        const TABNOT_row* row = copy->ask_ith_row(r);
        for (int c = 0; c < row->ask_nm_cells(); ++c) {
            TABNOT_cell* cell = row->ask_ith_cell(c);
            if (!cell) continue;
            const TEXT_owned_t text(cell->ask_cell_text());
            if (TEXT_convert_to_utf8(text.get()).find("<W") != std::string::npos)
                cell->set_cell_text_dont_notify(text.get());
        }
    }
    // Comes after the references are set again and before the views and fonts are put right.
    PLIST_fixup_after_xfer(copy);
    ES_VDG_remove(copy->GetTag(), NULL_TAG);
    if (view != NULL_TAG)
        for (TABNOT_section* section = copy->ask_first_section(); section;
             section = section->ask_next())
            ES_VDG_make_dependent(section->GetTag(), view);
    // This strips rows and columns but no sections, so the view given to the sections just above
    // remains.
    DropViewsOfParts(copy);
    // The map lists everything the transfer made, not just the table. The table's own entry is
    // skipped, and the unwanted objects are only logged: they disappear with the next update.
    for (const auto& [from, to] : map.Forward().Entries()) {
        if (from == source) continue;
        const OM::Object* made = TAG_ask_pointer_of_tag(to);
        const int type = RM_ask_type_and_subtype(made).type;
        if (made && (type == kBroughtAlongTypes[0] || type == kBroughtAlongTypes[1]))
            UPDATE_log_entity_to_delete(to);
    }
    // Inside one part the font numbers stay valid, so the walk over all cells is spared.
    if (targetPart != sourcePart) TABNOT_fixup_fonts(table, copy);
    return copy;
}

// Source and copy are walked side by side by position, and each loop stops at the shorter of the
// two. This works only while both have the same layout, so it must run before sections are removed
// from the copy.
void TABNOT_fixup_fonts(const TABNOT* source, TABNOT* copy) {
    FontMap fonts(source->GetOwningPart(), copy->GetOwningPart());
    const TABNOT_section* from = source->ask_first_section();
    TABNOT_section* to = copy->ask_first_section();
    for (; from && to; from = from->ask_next(), to = to->ask_next()) {
        for (int c = 0; c < from->ask_nm_cols() && c < to->ask_nm_cols(); ++c) {
            const auto* fromCol = dynamic_cast<const PLIST_col*>(from->ask_ith_col(c));
            auto* toCol = dynamic_cast<PLIST_col*>(to->ask_ith_col(c));
            if (!fromCol || !toCol) continue;
            Table::PartsList::HeldColPrefs fromPrefs;
            Table::PartsList::HeldColPrefs toPrefs;
            fromCol->ask_prefs(&fromPrefs.record);
            toCol->ask_prefs(&toPrefs.record);
            // The number is taken from the source, not from the copy, so running this twice gives
            // the same result instead of mapping a number already mapped. The other preferences
            // are written back as they were read.
            toPrefs.record.cell_prefs.text_font = fonts.Map(fromPrefs.record.cell_prefs.text_font);
            toCol->set_prefs(&toPrefs.record);
        }
        const TABNOT_row* fromRow = from->ask_nm_rows() > 0 ? from->ask_ith_row(0) : nullptr;
        const TABNOT_row* toRow = to->ask_nm_rows() > 0 ? to->ask_ith_row(0) : nullptr;
        // Both rows advance together within their section, so a row is not paired with one of a
        // different position.
        for (; fromRow && toRow; fromRow = fromRow->ask_relative_row_in_section(1),
                                 toRow = toRow->ask_relative_row_in_section(1)) {
            for (int c = 0; c < fromRow->ask_nm_cells() && c < toRow->ask_nm_cells(); ++c) {
                const TABNOT_cell* fromCell = fromRow->ask_ith_cell(c);
                TABNOT_cell* toCell = toRow->ask_ith_cell(c);
                if (!fromCell || !toCell) continue;
                Table::Note::HeldCellPrefs fromPrefs;
                Table::Note::HeldCellPrefs toPrefs;
                fromCell->ask_prefs(&fromPrefs.record);
                toCell->ask_prefs(&toPrefs.record);
                toPrefs.record.text_font = fonts.Map(fromPrefs.record.text_font);
                toCell->set_prefs(&toPrefs.record);
            }
        }
    }
}

Tag TABNOT_load_table_part(const char* name, bool* loaded) {
    if (loaded) *loaded = false;
    if (!name) return NULL_TAG;
    const std::string path = TABNOT_ask_template_file_name(name);
    if (path.empty()) return NULL_TAG;
    // A part already open is used as it is, and loaded stays false, which tells the caller that it
    // was not opened here. The work part is refused as a template.
    if (const Tag part = PART_find_by_name(path.c_str()); part != NULL_TAG)
        return part == CONTEXT_ask_work_part() ? NULL_TAG : part;
    int status = PART_LOAD_OK;
    const Tag part = PART_load(path.c_str(), &status);
    if (status != PART_LOAD_OK) return NULL_TAG;
    if (loaded) *loaded = true;
    return part;
}

TABNOT* TABNOT_copy_object_from_template_part(Tag part, Tag owner, int type, int subtype,
                                              bool anyLayer, ClassId cls) {
    if (part == NULL_TAG) return nullptr;
    TABNOT* found = nullptr;
    try {
        for (Tag tag : ES_cycle_entities_by_type(part, type)) {
            // Only tables are template objects, whatever shares their type.
            auto* table = dynamic_cast<TABNOT*>(TAG_ask_pointer_of_tag(tag));
            // A cls of 0 means no restriction; otherwise the table's class must be cls or derived
            // from it.
            if (!table || (cls != 0 && !OM::IsSubClass(table->GetClassId(), cls))) continue;
            const int its = RM_ask_type_and_subtype(table).subtype;
            const bool onLayer = anyLayer || RM_ask_display_data(table).layer != 0;
            // The requested subtype counts only off layer 0 unless anyLayer is set, while 24, 33
            // and 29 are taken whatever the request or layer. Asked for subtype 1 without
            // anyLayer, a table of subtype 1 on layer 0 is passed over, but one of subtype 24
            // there is taken. The first hit wins, so the order of the cycle decides.
            if ((its == subtype && onLayer) || its == 24 || its == 33 || its == 29) {
                found = table;
                break;
            }
        }
    } catch (...) {
        Error::RethrowStamped(__FILE__, __LINE__);
    }
    if (!found) return nullptr;
    const OM::RollbackScope rollback;
    TABNOT* copy = TABNOT_copy(found, owner);
    TABNOT_section* first = copy->ask_first_section();
    // TABNOT_copy may have used the original's view, so the work view is set here for the section
    // that stays.
    if (const Tag workView = DSS_VIEW_ask_work_view(); first && workView != NULL_TAG)
        ES_VDG_make_dependent(first->GetTag(), workView);
    // The loop moves on because remove_section takes the section out of the chain, so ask_next
    // gives another one each time. The removed section still exists until the logged deletion is
    // carried out.
    while (first && first->ask_next()) {
        TABNOT_section* extra = first->ask_next();
        copy->remove_section(extra);
        UPDATE_log_object_to_delete(extra->GetTag());
    }
    return copy;
}

TABNOT* TABNOT_create_from_template(Tag part, Tag owner, const Math::Point3& origin) {
    // The copying has its own scope; this one also covers the placing, so a failure there does not
    // leave an unplaced copy behind.
    const OM::RollbackScope rollback;
    TABNOT* copy =
        TABNOT_copy_object_from_template_part(part, owner, kTableType, kTableSubtype, false);
    if (!copy) return nullptr;
    TABNOT_section* first = copy->ask_first_section();
    if (first) first->set_origin(origin);
    const Tag wcs = ES_find_wcs_in_part(CONTEXT_ask_work_part());
    // Without a matrix the copy keeps the orientation it came with. Table and section each hold a
    // matrix tag, so both are set.
    if (const Tag matrix = ES_ask_matrix_tag_of_entity(wcs); matrix != NULL_TAG) {
        copy->set_matrix_tag(matrix);
        if (first) first->set_matrix_tag(matrix);
    }
    ES_layer_move_entity(copy->GetTag(), LAYER_ask_global_work());
    // The marks are derived from the copy's own lock flags, which came over with the transfer.
    MarkTemplateLocks(copy);
    return copy;
}

void Orvik::Table::Note::ProcessTemplateTables(Tag part) {
    if (part == NULL_TAG) return;
    for (Tag tag : ES_cycle_entities_by_type(part, kTableType)) {
        OM::Object* object = TAG_ask_pointer_of_tag(tag);
        // Marks the tables in the part itself, without a copy. Only the exact class qualifies,
        // although parts lists can share the type.
        if (OM::IsExactClass(object, TABNOTClassId))
            MarkTemplateLocks(static_cast<TABNOT*>(object));
    }
}

bool TABNOT_create_template_part(TABNOT* table, const char* fileName, int* status) {
    const Tag part = PART_create_part(fileName, PART_ask_units(table->GetOwningPart()));
    // Declared ahead of the inner scope below, so the part is unloaded only after the session's
    // own parts are back, and also when a later step throws.
    const UnloadOnExit unload(part);
    static constexpr double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    OM::Bimap map;
    const Tag source = table->GetTag();
    XFER_transfer_objects(1, &source, part, identity, 1, 1, 1, false, &map,
                          XFER_ask_annotation_app_data());
    TABNOT* copy = Transferred(map, table);
    PLIST_fixup_after_xfer(copy);
    // In a parts list, rows that are locked but not manual are unlocked; a manual row keeps its
    // lock.
    if (dynamic_cast<PLIST*>(copy)) {
        for (int i = 0; i < copy->ask_nm_rows(); ++i)
            if (auto* row = dynamic_cast<PLIST_row*>(copy->ask_ith_row(i));
                row && row->is_locked() && !row->is_manual())
                row->set_lock(false);
    }
    DropViewsOfParts(copy);
    // Spreadsheet values stay as plain text: a template refers to no spreadsheet.
    for (TABNOT_section* section = copy->ask_first_section(); section;
         section = section->ask_next())
        for (int r = 0; r < section->ask_nm_rows(); ++r) {
            const TABNOT_row* row = section->ask_ith_row(r);
            for (int c = 0; c < row->ask_nm_cells(); ++c) {
                auto* cell = dynamic_cast<TABNOT_ss_cell*>(row->ask_ith_cell(c));
                if (!cell) continue;
                Table::Note::HeldCellPrefs prefs;
                cell->ask_prefs(&prefs.record);
                prefs.record.referenced_spreadsheet = nullptr;
                cell->set_prefs(&prefs.record);
                // The evaluated string is the text the cell shows, and it becomes the content of
                // what replaces the cell. The cell pointer is not used after replace.
                const TEXT_owned_t value(cell->ask_eval_string());
                cell->replace(value.get());
            }
        }
    // Runs after the replacement, so the cells now in the rows get their fonts mapped too.
    TABNOT_fixup_fonts(table, copy);
    AssignSheetNumbersToSheetsInPart(part);
    {
        // The block ends before the save, so the session's parts are restored by then. The copy is
        // logged first because the update handles only what has been logged.
        const InPartScope inTemplate(part);
        TABNOT_log(copy, kTemplateLogFlags);
        UPDATE_do_update();
    }
    // On failure the first failure's code goes to status; on success status is left untouched, so
    // the result to test is the returned bool.
    const PART_save_result_t saved = PART_save(part, 50);
    if (!saved.failures.empty() && status) *status = saved.failures.front();
    return saved.failures.empty();
}
