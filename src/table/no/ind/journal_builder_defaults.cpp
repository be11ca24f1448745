/*
 * Prepares freshly resolved table builders for journalling. Each initialiser resolves its builder
 * from the tag and passes it to a shared step, which has the builder's objects traversed and
 * answers whether defaults are wanted. Only the table section builder then gets values, set by
 * attribute name.
 */
#include "table/no/ind/journal_builder_defaults.hpp"

#include "hostrel/part.hpp"
#include "kandor/journal_pause.hpp"
#include "kandor/property_mapper.hpp"
#include "table/no/ind/callout_group_builder.hpp"
#include "table/no/ind/table_section_builder.hpp"

namespace Orvik::Table::Journal {

bool TraverseBuilderObjects(const Unit& unit, Tag tag, bool flag, const JAX_BUILDER& builder) {
    // The caller's flag can force defaults but not suppress them, as the builder's own wish also
    // counts.
    const bool needs = flag || builder.needs_defaults();
    JAM_traverse_builder_objects(unit.ClassHandle(), tag, needs);
    return needs;
}

void InitialiseTableSectionBuilder(const Unit& unit, Tag tag, bool flag) {
    TableSectionBuilder* builder =
        ResolveBuilder<TableSectionBuilder>(tag, "Orvik::Table::TableSectionBuilder");
    if (!TraverseBuilderObjects(unit, tag, flag, *builder)) return;
    const Tag work = CONTEXT_ask_work_part();
    // Without a work part the units count as not inch, so the width becomes 50 and the row height
    // 8.
    const bool inch = work != NULL_TAG && PART_ask_units(work) == PART_UNITS_INCH;
    // Defaults are not the client's calls: nothing of them is journalled.
    const JAM::JournalPauser pause;
    JAM_set_named_attribute_value(builder, "ColumnWidth", inch ? "2" : "50");
    JAM_set_named_attribute_value(builder, "NumberOfColumns", "5");
    JAM_set_named_attribute_value(builder, "NumberOfRows", "5");
    JAM_set_named_attribute_value(builder, "RowHeight", inch ? "0.25" : "8");
}

void InitialiseCalloutGroupBuilder(const Unit& unit, Tag tag, bool flag) {
    const CalloutGroupBuilder* builder =
        ResolveBuilder<CalloutGroupBuilder>(tag, "Orvik::Table::CalloutGroupBuilder");
    // The answer is dropped because no defaults are set here for this builder.
    TraverseBuilderObjects(unit, tag, flag, *builder);
}

}  // namespace Orvik::Table::Journal
