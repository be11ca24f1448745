// The table section builder: validation, creation and edit of a table through the glue builder.
#include "table/no/ind/table_section_builder.hpp"

#include <cmath>

#include "hostrel/creation_display.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "molvane/drawing.hpp"
#include "table/no/ind/table_builder_support.hpp"
#include "table/no/ind/table_cell_style_builder.hpp"
#include "table/no/ind/table_style_builder.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_line_codes.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/memory.hpp"

namespace Orvik::Table {

using namespace Builder;

namespace {

// Carries a builder's row and column counts, sizes, origin, leader and style into a table.
// GetGlueBuilderData gathers the style from the linked style builder into the glue data, which
// owns the preference texts from then on. CreateObject makes a table, runs its first update and
// hands its first section to EditObject, so new and existing tables get their sizes the same way.
// EditObjectStyleFromGlueData writes the preferences onto the table, and commit updates, displays
// and remembers the result for GetCommittedObjects.
constexpr double kTolerance = 1e-10;
// Stands in for both sheet dimensions when no drawing is current, so the upper bound in SizeWithin
// hardly limits a size.
constexpr double kNoSheetLimit = 1e19;
constexpr double kInchPerMillimetre = 0.03937007874015748;
constexpr double kMillimetrePerInch = 25.4;
// Sections are entities of this type; its creation display data are the tables' borders.
constexpr int kSectionEntityType = 165;
constexpr int kFirstUpdateFlags = 0x7F;
// The two fit method codes that EditObject looks for: a row or column that sizes itself must not
// be given the builder's fixed size.
constexpr int kAutoSizeRow = 6;
constexpr int kAutoSizeColumn = 7;

// Only the section and cell records are freed here; the tabular note record is left as it is.
void FreeAll(Note::AllPreferences& prefs) {
    TABNOT_section_free_prefs(&prefs.section_prefs);
    TABNOT_cell_free_prefs(&prefs.cell_prefs);
}

// A copy of the record with texts of its own.
void CopyAll(const Note::AllPreferences& source, Note::AllPreferences& destination) {
    // Each copy also releases the texts the destination held, so the destination must be a filled
    // or zeroed record, never an uninitialised one.
    Note::CopyTabularNoteSectionPrefs(&source.section_prefs, &destination.section_prefs);
    Note::CopyTabularNoteCellPrefs(&source.cell_prefs, &destination.cell_prefs);
    Note::CopyTabularNotePrefs(&source.tabular_note_prefs, &destination.tabular_note_prefs);
}

// The sheet's height and width in the work part's units; no limit without a current sheet.
std::array<double, 2> SheetLimits() {
    const Tag drawing = DWG_ask_current_drawing();
    if (drawing == NULL_TAG) return {kNoSheetLimit, kNoSheetLimit};
    double size[2] = {};
    DWG_ask_size(drawing, size);
    double parmsSize[2], scale[2];
    int sheetUnits = 0, projection = 0;
    // The call fills all four outputs, but only the sheet's units are used; the size comes from
    // the call before.
    DWG_ask_parms(drawing, parmsSize, scale, &sheetUnits, &projection);
    const Tag part = CONTEXT_ask_work_part();
    // Without a work part, -1 matches neither unit, so the factor stays 1 and the sheet's size is
    // used unconverted.
    const int partUnits = part != NULL_TAG ? PART_ask_units(part) : -1;
    // A sheet 841 mm wide in an inch part gives 841 * 0.03937 = about 33.11, the widest column
    // allowed there. When the units agree, the size passes through unchanged.
    double factor = 1.0;
    if (sheetUnits == DWG_UNITS_MM && partUnits == PART_UNITS_INCH)
        factor = kInchPerMillimetre;
    else if (sheetUnits == DWG_UNITS_INCH && partUnits == PART_UNITS_MM)
        factor = kMillimetrePerInch;
    return {size[0] * factor, size[1] * factor};
}

bool SizeWithin(double size, double limit) {
    return std::isfinite(size) && size >= kTolerance && size <= limit + kTolerance;
}

// Gives null for a null tag, for a tag without an object and for an object of another class, so
// callers need only one test.
template <class T>
T* Linked(Tag tag) {
    return tag == NULL_TAG ? nullptr : dynamic_cast<T*>(TAG_ask_pointer_of_tag(tag));
}

}  // namespace

// TableGlueBuilderData -------------------------------------------------------------------------

TableGlueBuilderData::TableGlueBuilderData() {
    // The default texts received here belong to this object; the destructor or the next
    // SetTableStyleData frees them.
    TABNOT_section_ask_default_prefs(&m_prefs.section_prefs);
    TABNOT_cell_ask_default_prefs(&m_prefs.cell_prefs);
    Note::AskTabularNoteDefaultPrefs(&m_prefs.tabular_note_prefs);
}

TableGlueBuilderData::TableGlueBuilderData(const TableGlueBuilderData& other)
    : Annot::GlueBuilderData(other) {
    // The member initialiser has already zeroed m_prefs, so CopyAll finds no old texts to release.
    CopyAll(other.m_prefs, m_prefs);
}

TableGlueBuilderData& TableGlueBuilderData::operator=(const TableGlueBuilderData& other) {
    if (this == &other) return *this;
    Annot::GlueBuilderData::operator=(other);
    CopyAll(other.m_prefs, m_prefs);  // frees the old texts after making the copies
    return *this;
}

TableGlueBuilderData::~TableGlueBuilderData() { FreeTexts(); }

void TableGlueBuilderData::FreeTexts() { FreeAll(m_prefs); }

void TableGlueBuilderData::SetTableStyleData(Note::AllPreferences* prefs) {
    // Taking over the held record itself would free its texts and then keep pointers to them,
    // hence the early return.
    if (!prefs || prefs == &m_prefs) return;
    FreeTexts();
    // This copies the text pointers, not the texts. For a moment both records point at the same
    // memory, until the caller's slots are cleared below.
    m_prefs = *prefs;
    // The texts now belong here: the caller's record keeps no pointer to them.
    prefs->section_prefs.continuation_note = nullptr;
    // With these slots null, a caller that later frees its record does not free the same texts a
    // second time.
    prefs->cell_prefs.prefix = nullptr;
    prefs->cell_prefs.suffix = nullptr;
    prefs->cell_prefs.formula_suffix = nullptr;
    prefs->cell_prefs.url = nullptr;
}

// TableSectionBuilder --------------------------------------------------------------------------

void TableSectionBuilder::InitCreate(Tag part, Tag section) {
    if (part == NULL_TAG && section == NULL_TAG)
        GM_RAISE(Error::OM_ERR_BAD_OBJECT, "A table section builder needs a part or a section");
    // With a section alone, the part is the one that owns it. A section tag without an object
    // leaves the part null and ends in the error below.
    if (part == NULL_TAG)
        part = TAG_ask_pointer_of_tag(section) ? TAG_ask_pointer_of_tag(section)->GetOwningPart()
                                               : NULL_TAG;
    if (part == NULL_TAG) OM::ThrowDeletedTagError(section, "Orvik::TABNOT_section");
    init_object(part);
    // Origin, leader and style builders are all made from the same part and section, so they start
    // from the same annotation. Only their tags are stored; the ask_ methods turn them back into
    // pointers.
    Annot::OriginBuilder* origin = Annot::OriginBuilderFactory::Create(part, section);
    origin->SetHasAnnotationPlane(false);
    SetOrigin(origin->GetTag());
    SetLeader(Annot::LeaderBuilderFactory::Create(part, section)->GetTag());
    SetStyle(TableStyleBuilderFactory::Create(part, section)->GetTag());
    // Only an existing section becomes the edited object and supplies counts and sizes. For a new
    // table these stay as the builder has them.
    if (section != NULL_TAG) {
        SetObject(section);
        InitFromPersistentData(section);
    }
    origin->SetIsAnnotationViewApplicable(false);
}

void TableSectionBuilder::InitFromPersistentData(Tag section) {
    const TABNOT_section* placed = SectionOf(section);
    const TABNOT* table = placed ? placed->ask_tabnote() : nullptr;
    if (!table) return;
    SetNumberOfRows(table->ask_nm_rows());
    SetNumberOfColumns(table->ask_nm_cols());
    // The first column and first row speak for the whole table, because the builder holds one
    // width and one height. Columns 20 and 35 wide are read as 20.
    if (const TABNOT_col* col = table->ask_first_col()) SetColumnWidth(col->ask_width());
    if (const TABNOT_row* row = table->ask_first_row()) SetRowHeight(row->ask_height());
}

char* TableSectionBuilder::ask_journal_class_name() {
    return SM_string_copy("Annotations.TableSectionBuilder");
}

Annot::OriginBuilder* TableSectionBuilder::ask_origin_builder() const {
    return Linked<Annot::OriginBuilder>(m_origin);
}
Annot::LeaderBuilder* TableSectionBuilder::ask_leader_builder() const {
    return Linked<Annot::LeaderBuilder>(m_leader);
}
TableStyleBuilder* TableSectionBuilder::ask_style_builder() const {
    return Linked<TableStyleBuilder>(m_style);
}

int TableSectionBuilder::validate_nothrow() {
    // The glue's answer is kept but not returned yet: a message about counts or sizes takes
    // precedence over it.
    const int glue = Annot::GlueBuilder::validate_nothrow();
    // The counts are compared as doubles, so 0 and negative counts fail and 1 passes.
    if (static_cast<double>(m_numberOfColumns) < kTolerance ||
        static_cast<double>(m_numberOfRows) < kTolerance)
        return MESSAGE_TOO_FEW_ROWS_OR_COLUMNS;
    const std::array<double, 2> limits = SheetLimits();
    // The limits come as height, then width, so columns are tested against index 1 and rows
    // against index 0.
    if (!SizeWithin(m_columnWidth, limits[1]) || !SizeWithin(m_rowHeight, limits[0]))
        return MESSAGE_VALUE_OUT_OF_RANGE;
    return glue;
}

std::unique_ptr<Annot::GlueBuilderData> TableSectionBuilder::CreateGlueBuilderData() {
    return std::make_unique<TableGlueBuilderData>();
}

void TableSectionBuilder::GetGlueBuilderData(Annot::GlueBuilderData& data) {
    Annot::GlueBuilder::GetGlueBuilderData(data);
    TableStyleBuilder* style = ask_style_builder();
    auto* tableData = dynamic_cast<TableGlueBuilderData*>(&data);
    // Without a style builder, or with glue data of another type, only the base class's part of
    // the data is filled.
    if (!style || !tableData) return;
    HeldAllPreferences prefs;
    style->GetTableStyleData(&prefs.record);
    // Ownership of the texts moves into the glue data here, leaving the local record with empty
    // text slots.
    tableData->SetTableStyleData(&prefs.record);
}

Tag TableSectionBuilder::CreateObject(Annot::GlueBuilderData& data) {
    const TabularNoteData record(m_rowHeight, m_columnWidth, m_numberOfRows, m_numberOfColumns,
                                 data.GetOriginLocation());
    const Tag part = RM_ask_current_part();
    TABNOT* table = nullptr;
    {
        // This inner block ends the creation scope and the default section preferences as soon as
        // the table exists, before its first update.
        Note::HeldSectionPrefs prefs;
        TABNOT_section_ask_default_prefs(&prefs.record);
        const OM::CreationPartScope scope(part);
        table = TABNOTFactory::FromDataAndPreferences(part, &record, &prefs.record);
    }
    if (!table) return NULL_TAG;
    // The first section is asked for only after this update; a table that still has none gives a
    // null tag.
    table->do_update(kFirstUpdateFlags);
    const TABNOT_section* first = table->ask_first_section();
    if (!first) return NULL_TAG;
    EditObject(data, first->GetTag());
    return first->GetTag();
}

void TableSectionBuilder::EditObject(Annot::GlueBuilderData& data, Tag object) {
    Annot::GlueBuilder::EditObject(data, object);
    const Annot::OriginBuilder* origin = ask_origin_builder();
    const TableStyleBuilder* style = ask_style_builder();
    const TableCellStyleBuilder* cell = style ? style->ask_cell_style() : nullptr;
    // Sizes are left alone when there is no cell style to give the fit methods, or when the origin
    // builder reports an early finish.
    if (cell && !(origin && origin->IsEarlyFinish())) {
        bool autoRow = false, autoColumn = false;
        // The smaller of the two counts keeps the index inside both the number in use and the
        // array's length.
        const int count = std::min<int>(cell->GetNumberOfFitMethods(), cell->GetLengthFitMethods());
        for (int i = 0; i < count; ++i) {
            autoRow = autoRow || cell->GetFitMethods(i) == kAutoSizeRow;
            autoColumn = autoColumn || cell->GetFitMethods(i) == kAutoSizeColumn;
        }
        const TABNOT_section* section = SectionOf(object);
        if (TABNOT* table = section ? section->ask_tabnote() : nullptr) {
            // Each direction is decided separately. With the single fit method 6, the row height
            // is left to the table, the column width is set and the table is logged for update.
            // With both 6 and 7 nothing is set or logged.
            if (!autoRow) table->SetRowHeight(m_rowHeight);
            if (!autoColumn) table->SetColumnWidth(m_columnWidth);
            if (!(autoRow && autoColumn)) UPDATE_log_object_to_update(table->GetTag());
        }
    }
    Annot::LeaderUtils::SetTextToLineDistance(object, 0.0);
}

void TableSectionBuilder::EditObjectStyleFromGlueData(Annot::GlueBuilderData& data, Tag object) {
    Annot::GlueBuilder::EditObjectStyleFromGlueData(data, object);
    const auto* tableData = dynamic_cast<const TableGlueBuilderData*>(&data);
    const TABNOT_section* section = SectionOf(object);
    TABNOT* table = section ? section->ask_tabnote() : nullptr;
    if (!tableData || !table) return;

    HeldAllPreferences held;
    Note::AllPreferences& prefs = held.record;
    // The lettering is written into this copy, so the glue data's own preferences stay unchanged.
    CopyAll(tableData->GetTableStyleData(), prefs);
    const ANN_GBL_lettering_t lettering = data.GetLettering();

    table->SetPreferences(&prefs.tabular_note_prefs);
    table->SetSectionPreferences(&prefs.section_prefs);

    TABNOT_cell_prefs_t& cell = prefs.cell_prefs;
    // The annotation's lettering replaces the text settings of the cell preferences. This must
    // come before SetCellPreferences, or the table would get the old ones.
    cell.text_font = lettering.font;
    cell.text_color = lettering.color;
    cell.text_density = TABNOT_cell_map_ann_width_to_cell(lettering.density);
    cell.text_height = lettering.char_size;
    cell.text_aspect_ratio = lettering.aspect_ratio;
    cell.text_angle = lettering.text_angle;
    cell.line_space_factor = lettering.line_space_factor;
    cell.char_space_factor = lettering.char_space_factor;
    table->SetCellPreferences(&cell);

    // The part's creation display data serve as the reference: only border settings that differ
    // from them are marked as changed.
    const RM_display_data_t reference =
        ES_ask_creation_display_data(table->GetOwningPart(), kSectionEntityType);
    TABNOT_cell_prefs_t border{};
    border.border_color = reference.color;
    border.border_font = reference.font;
    border.border_width = reference.width;
    // The mask tells which border fields count: 1 for colour, 2 for font, 4 for width. If font and
    // width differ but colour does not, the mask is 6.
    int mask = 0;
    if (cell.border_location != 0) border.border_location = cell.border_location;
    if (cell.border_color != reference.color) {
        border.border_color = cell.border_color;
        mask |= 1;
    }
    if (cell.border_font != reference.font) {
        border.border_font = cell.border_font;
        mask |= 2;
    }
    if (cell.border_width != reference.width) {
        border.border_width = cell.border_width;
        mask |= 4;
    }
    // A border location alone is enough to go on, with a mask of 0; the call is skipped only if
    // nothing differs and no location is set.
    if (mask == 0 && border.border_location == 0) return;
    table->SetBorderPreferences(&border, mask);
}

Tag TableSectionBuilder::commit() {
    const Tag result = Annot::GlueBuilder::commit();
    const TABNOT_section* section = SectionOf(result);
    // A result that is not a section is passed back without an update, and the section remembered
    // earlier stays.
    if (!section) return result;
    if (const TABNOT* table = section->ask_tabnote()) {
        // The order matters: the table is logged, the update then processes it, and the display
        // comes last so that it shows the updated table.
        UPDATE_log_object_to_update(table->GetTag());
        UPDATE_do_update();
        TABNOT_display(table);
    }
    // GetCommittedObjects finds its way back to the table through this tag.
    SetTabularNote(result);
    return result;
}

Tag* TableSectionBuilder::GetCommittedObjects(int* count) {
    const TABNOT_section* section = SectionOf(m_tabularNote);
    const TABNOT* table = section ? section->ask_tabnote() : nullptr;
    if (!table || table->ask_nm_sections() == 0) return nullptr;
    const int n = table->ask_nm_sections();
    // The array comes from SM_alloc, so the caller must release it with the matching free. A table
    // split into three sections gives three tags, in section order.
    auto* tags = static_cast<Tag*>(SM_alloc(sizeof(Tag) * static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i) tags[i] = table->ask_ith_section(i)->GetTag();
    if (count) *count = n;
    return tags;
}

}  // namespace Orvik::Table
