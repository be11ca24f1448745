/*
 * Resolves a display name from a tag: a part occurrence answers its occurrence name, and a PMTEXT
 * object its own name.
 */
#include "orlith/target_name.hpp"

#include "orlith/annotation.hpp"
#include "peldrin/assembly.hpp"
#include "zentrak/om.hpp"

std::string PMTEXT_ask_target_name(Tag object, bool) {
    if (OCC_is_part_occurrence_p(object)) return OCC_ask_name(object);
    if (const auto* text = dynamic_cast<const Orvik::PMTEXT*>(TAG_ask_pointer_of_tag(object)))
        return text->GetName();
    // A tag that is neither, including one without an object, gives an empty name.
    return {};
}

namespace Orvik::Annot {

std::string ParametricText::GetPartOccName(Tag member) {
    return OCC_is_part_occurrence_p(member) ? OCC_ask_name(member) : std::string{};
}

}  // namespace Orvik::Annot
