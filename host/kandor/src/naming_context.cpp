/*
 * Numbers the objects of a part within a named context, so that an object can be written down as a
 * context name and a number and found again from them. A context holds its members in numbering
 * order and a map from tag to number, which grow together. Numbering is lazy: both lookups scan
 * the part's displayable entities just as far as they need and go on from there the next time. A
 * session reset destroys the contexts, so a context pointer must not be kept across it.
 */
#include "kandor/naming_context.hpp"

#include <map>
#include <memory>
#include <utility>

#include "hostrel/entity.hpp"
#include "hostrel/jautl.hpp"
#include "zentrak/error.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace {

using Contexts = std::map<std::pair<Tag, std::string>, std::unique_ptr<JAM_naming_context_t>>;

Contexts& AllContexts() {
    static Contexts contexts;
    return contexts;
}
[[maybe_unused]] const bool reset =
    (Orvik::Host::AddSessionReset([] { AllContexts().clear(); }), true);

Orvik::RM_entity* EntityOf(Tag tag) {
    Orvik::OM::Object* object = TAG_ask_pointer_of_tag(tag);
    if (!object || !Orvik::OM::IsSubClass(object->GetClassId(), Orvik::RM_entityClassId))
        return nullptr;
    return static_cast<Orvik::RM_entity*>(object);
}

// Numbers the context's objects made up to `last` (0: all of them) that are not numbered yet.
void Scan(JAM_naming_context_t& context, Tag last) {
    Tag tag = context.scanned;
    while (last == NULL_TAG || tag < last) {
        JAUTL_PART__type_enumerate(context.part, JAUTL_KIND_DISPLAYABLE, &tag, nullptr);
        if (tag == NULL_TAG) break;
        context.scanned = tag;
        Orvik::RM_entity* entity = EntityOf(tag);
        // An entity that has a number keeps it; without this test it could take a second place in
        // members.
        if (entity && entity->ask_sid_context() == &context && !context.numbers.contains(tag)) {
            context.members.push_back(tag);
            context.numbers[tag] = static_cast<std::int64_t>(context.members.size());
        }
    }
}

}  // namespace

JAM_naming_context_t* JAM_create_naming_context(Tag part, const char* name) {
    if (!name) ERROR_internal(__FILE__, __LINE__, "JAM_create_naming_context: no context name");
    // Asking again with the same part and name gives the same context, numbers included.
    auto& slot = AllContexts()[{part, name}];
    if (!slot) slot = std::make_unique<JAM_naming_context_t>(JAM_naming_context_t{part, name});
    return slot.get();
}

std::pair<JAM_naming_context_t*, std::int64_t> JAM_ask_identifier(Tag object) {
    Orvik::RM_entity* entity = EntityOf(object);
    JAM_naming_context_t* context = entity ? entity->ask_sid_context() : nullptr;
    if (!context) return {nullptr, 0};
    if (!context->numbers.contains(object)) Scan(*context, object);
    if (const auto found = context->numbers.find(object); found != context->numbers.end())
        return {context, found->second};
    // Not one of the part's displayable entities: numbered when first asked.
    context->members.push_back(object);
    return {context, context->numbers[object] = static_cast<std::int64_t>(context->members.size())};
}

Tag JAM_find_identified_object(Tag part, const char* name, std::int64_t number) {
    if (!name || number < 1) return NULL_TAG;
    JAM_naming_context_t* context = JAM_create_naming_context(part, name);
    // With 2 members, number 3 scans the part to its end; if that adds none, nothing is found.
    if (static_cast<std::size_t>(number) > context->members.size()) Scan(*context, NULL_TAG);
    if (static_cast<std::size_t>(number) > context->members.size()) return NULL_TAG;
    const Tag tag = context->members[static_cast<std::size_t>(number - 1)];
    // A dead object keeps its place in members, so the numbers after it do not shift.
    return TAG_ask_pointer_of_tag(tag) ? tag : NULL_TAG;
}

std::string JAM_ask_journal_identifier(Tag object) {
    const auto [context, number] = JAM_ask_identifier(object);
    return context ? context->name + " " + std::to_string(number) : std::string();
}
