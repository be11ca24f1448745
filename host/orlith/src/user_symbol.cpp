/*
 * Creates user symbols and images and finds them again by part, kind and name. Both factories go
 * through Make, which creates the object, initialises it under its owner and records its tag in a
 * session-wide map. ANN_USRSYM_find reads that map but checks the live object before trusting an
 * entry, since entries are removed only when the session resets.
 */
#include "orlith/user_symbol.hpp"

#include <cstdint>
#include <map>
#include <tuple>

#include "zentrak/host_class.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace Orvik::Annot {

constinit OM::ClassId BaseUserSymbolClassId = 0;
constinit OM::ClassId ImageClassId = 0;

namespace {

const OM::HostClassRegistrations registration{
    OM::RegisterHostClass<BaseUserSymbol>("Orvik::Annot::BaseUserSymbol", BaseUserSymbolClassId,
                                          2200, "Orvik::ANNOT_annotation", "Orvik::ANNOT"),
    OM::RegisterHostClass<Image>("Orvik::Annot::Image", ImageClassId, 2300, "Orvik::DRAFT_base",
                                 "Orvik::ANNOT")};

// (part, kind, name) -> tag. Tags are never reused, so a stale entry is recognised on lookup.
std::map<std::tuple<Tag, int, std::string>, Tag>& Names() {
    // Built on first use, so it is ready even if called during static initialisation.
    static std::map<std::tuple<Tag, int, std::string>, Tag> names;
    return names;
}

// The comma expression turns the call into an initialiser, which registers the reset at load time.
[[maybe_unused]] const bool reset = (Host::AddSessionReset([] { Names().clear(); }), true);

template <typename Class>
Class* Make(OM::ClassId id, Tag owner, int kind, const std::string& name) {
    const OM::RollbackScope rollback;
    auto* made = static_cast<Class*>(OM::ObjectFactory::CreateObject(id, 1, nullptr));
    init_displayable_entity(made, owner);
    // The key uses the part the object reports after initialisation, not the owner passed in. A
    // second object with the same part, kind and name replaces the first in lookups.
    Names()[{made->GetOwningPart(), kind, name}] = made->GetTag();
    return made;
}

}  // namespace

BaseUserSymbol* UserSymbolFactory::object(Tag owner, const std::string& name, bool unified) {
    auto* made = Make<BaseUserSymbol>(BaseUserSymbolClassId, owner, TC_TOKEN_USER_SYMBOL, name);
    made->m_name = name;
    made->m_unified = unified;
    return made;
}

Image* ImageFactory::object(Tag owner, const std::string& name) {
    auto* made = Make<Image>(ImageClassId, owner, TC_TOKEN_IMAGE, name);
    made->m_name = name;
    return made;
}

}  // namespace Orvik::Annot

Tag ANN_USRSYM_find(Tag part, int kind, const std::string& name) {
    const auto found = Orvik::Annot::Names().find({part, kind, name});
    if (found == Orvik::Annot::Names().end()) return NULL_TAG;
    const Orvik::OM::Object* object = TAG_ask_pointer_of_tag(found->second);
    if (kind == TC_TOKEN_USER_SYMBOL) {
        // The cast gives null for a missing object or one of another class, and the name
        // comparison rejects an object that no longer carries the name it was recorded under.
        const auto* symbol = dynamic_cast<const Orvik::Annot::BaseUserSymbol*>(object);
        return symbol && symbol->ask_name() == name ? found->second : NULL_TAG;
    }
    const auto* image = dynamic_cast<const Orvik::Annot::Image*>(object);
    return image && image->ask_name() == name ? found->second : NULL_TAG;
}

bool ANN_USRSYM_is_unified_symbol(Tag object) {
    const auto* symbol =
        dynamic_cast<const Orvik::Annot::BaseUserSymbol*>(TAG_ask_pointer_of_tag(object));
    // Images, other objects and tags without an object answer false.
    return symbol && symbol->is_unified();
}
