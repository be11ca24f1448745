#include <vector>

#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "zentrak/om.hpp"

// An entry that names no section cannot be handed to remove_section, which takes a section; the
// list is rewritten once instead, as remove_section would leave it: the valid entries in order.
void TABNOT_delete_invalid_section_references(Orvik::TABNOT* table) {
    const Orvik::OM::RefVla& entries = table->att_sections();
    std::vector<Tag> sections;
    sections.reserve(entries.size());
    for (Tag entry : entries) {
        const Orvik::OM::Object* object = TAG_ask_pointer_of_tag(entry);
        if (object && Orvik::OM::IsSubClass(object->GetClassId(), Orvik::TABNOT_sectionClassId)) {
            sections.push_back(entry);
        }
    }
    if (sections.size() != entries.size()) table->assign_sections(std::move(sections));
}
