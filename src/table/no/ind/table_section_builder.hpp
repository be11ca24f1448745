#pragma once
#include <memory>

#include "orlith/glue_builder.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/tabnot_prefs.hpp"

namespace Orvik::Table {

class TableStyleBuilder;

// The glue data of a table: the annotation's origin and style and the table's three preference
// records, which it owns.
class TableGlueBuilderData : public Annot::GlueBuilderData {
public:
    // The work part's defaults.
    TableGlueBuilderData();
    TableGlueBuilderData(const TableGlueBuilderData& other);
    // Safe on itself: copies are made before the old texts go.
    TableGlueBuilderData& operator=(const TableGlueBuilderData& other);
    ~TableGlueBuilderData() override;

    // Takes the record over, texts included: the caller's text slots are emptied. Handing over
    // the held record itself changes nothing.
    void SetTableStyleData(Note::AllPreferences* prefs);
    const Note::AllPreferences& GetTableStyleData() const { return m_prefs; }

private:
    void FreeTexts();
    Note::AllPreferences m_prefs{};
};

// Creates a new table (made without a section) or edits a section's table: rows, columns and
// their sizes, origin, leader and style.
class TableSectionBuilder : public Annot::GlueBuilder {
#include "table/no/ind/tablesectionbuilder_om.inc"

public:
    // Needs a part or a section (a section alone gives its part); refuses neither.
    void InitCreate(Tag part, Tag section);
    // The counts and sizes of the section's table; what a table without rows or columns lacks
    // stays as the builder had it.
    void InitFromPersistentData(Tag section);
    char* ask_journal_class_name() override;
    // The glue's own answer, given only when counts and sizes pass: 1175025 for fewer than one
    // row or column, 1175061 for a size out of (0, sheet] or not finite.
    int validate_nothrow() override;
    // The glue's commit; a committed section's table is updated (its rows split into sections),
    // displayed and remembered.
    Tag commit() override;
    // Every section of the committed table, from SM_alloc; null (count untouched) without one.
    Tag* GetCommittedObjects(int* count) override;
    bool CanHaveMultipleCommittedObjects() override { return true; }
    // A new table at the data's origin with its first update run; its first section, edited.
    Tag CreateObject(Annot::GlueBuilderData& data) override;
    void EditObject(Annot::GlueBuilderData& data, Tag object) override;
    void GetGlueBuilderData(Annot::GlueBuilderData& data) override;
    std::unique_ptr<Annot::GlueBuilderData> CreateGlueBuilderData() override;
    // The held preferences and the annotation style onto the section's table, then its borders.
    void EditObjectStyleFromGlueData(Annot::GlueBuilderData& data, Tag object) override;

    Annot::OriginBuilder* ask_origin_builder() const override;
    Annot::LeaderBuilder* ask_leader_builder() const override;
    TableStyleBuilder* ask_style_builder() const;
};

}  // namespace Orvik::Table
