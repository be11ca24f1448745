// Module functions that show a table: highlight, the fit box, and deleting what the
// user selected in it.
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "trellwin/mornet_tabnot.hpp"
#include "tressik/display.hpp"
#include "zentrak/loader.hpp"

namespace {

// Hands each section to the visitor in list order. The count is asked again on every turn, and an
// entry that answers null is skipped, so a visitor may use its argument without testing it.
template <typename Visit>
void ForEachSection(const Orvik::TABNOT* table, Visit visit) {
    for (int i = 0; i < table->ask_nm_sections(); ++i) {
        if (const Orvik::TABNOT_section* section = table->ask_ith_section(i)) visit(section);
    }
}

}  // namespace

void TABNOT_highlight(const Orvik::TABNOT* table) {
    ForEachSection(table,
                   [](const Orvik::TABNOT_section* s) { DSS_HILT_highlight_object(s->GetTag()); });
}

void TABNOT_unhighlight(const Orvik::TABNOT* table) {
    ForEachSection(
        table, [](const Orvik::TABNOT_section* s) { DSS_HILT_unhighlight_object(s->GetTag()); });
}

// The box is captured by reference and each section adds to it, so what the caller had in it
// before the call still counts.
void TABNOT_ask_fit_box(const Orvik::TABNOT* table, const TRIVEX_matrix_t& matrix,
                        DSS_FIT_box_t* box) {
    ForEachSection(table, [&](const Orvik::TABNOT_section* section) {
        TABNOT_section_ask_fit_box(section, matrix, box);
    });
}

bool TABNOT_delete_selected_table_elements(Tag table) {
    auto* selection = static_cast<Orvik::Mornet::IMornetTabnot*>(
        Orvik::System::LibraryCallbackRegistrant::GetInterfaceInternal(
            Orvik::Mornet::kMornetLibraryName, Orvik::Mornet::kMornetTabnotTypeName));
    // The interface is tested before the tag is resolved, so without the library the table's tag
    // is not even looked up.
    return selection && selection->DeleteSelectedElements(TAG_ask_pointer_of_tag(table));
}
