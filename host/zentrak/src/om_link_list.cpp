/*
 * Counts, walks, extends and empties optional link lists kept in the object store. Each of these
 * calls first has the object and attribute checked, and the entry's number then keys the store.
 * The last function takes a tag instead and overwrites a run of values by reading the whole list,
 * changing the copy and writing it back.
 */
#include "zentrak/om_link_list.hpp"

#include "om_store.hpp"
#include "zentrak/om_attribute.hpp"

namespace Orvik::OM {

namespace {

// The attribute's entry when the object has it and it is an optional link list.
const ClassAttributeStruct& LinkListEntry(const Object* object, const AttributeId& id) {
    if (!object) ThrowBadObjectError(NULL_TAG, "Orvik::OM::Object");
    const ClassAttributeStruct& entry = Registry::Attribute(id);
    if (!IsSubClass(object->GetClassId(), id.GetClassId()))
        ThrowBadObjectError(object->GetTag(), entry.name);
    if (!Access::IsOptional(entry) || TypeCodeOf(entry.type) != TYPE_LINK_LIST)
        GM_RAISE(Error::OM_ERR_ATTRIBUTE_TYPE, "attribute %s is not an optional link list",
                 entry.name);
    return entry;
}

}  // namespace

int OM_ask_link_count(const Object* object, const AttributeId& id) {
    const ClassAttributeStruct& entry = LinkListEntry(object, id);
    const auto* optional = ObjectStore::FindOptional(object, entry.number);
    // An object with no stored entry counts as having an empty list.
    return optional ? static_cast<int>(optional->tags.size()) : 0;
}

// The caller starts the cursor at 0 and passes it back unchanged. With two links, successive calls
// leave it at 1, then 2, and the third returns false without touching cursor or link.
bool OM_next_link(const Object* object, const AttributeId& id, int* cursor, Tag* link) {
    const ClassAttributeStruct& entry = LinkListEntry(object, id);
    const auto* optional = ObjectStore::FindOptional(object, entry.number);
    if (!optional || *cursor < 0 || static_cast<std::size_t>(*cursor) >= optional->tags.size())
        return false;
    *link = optional->tags[static_cast<std::size_t>((*cursor)++)];
    return true;
}

void OM_add_link(Object* object, const AttributeId& id, Tag target) {
    const ClassAttributeStruct& entry = LinkListEntry(object, id);
    if (!target) GM_RAISE(Error::OM_ERR_BAD_OBJECT, "a link list holds no null link");
    // Comes before the store call, so an exception raised here leaves the list as it was.
    Host::FaultPoint(Host::Service::AttributeSet);
    ObjectStore::Get().AddLink(object, entry.number, target);
}

void OM_remove_all_links(Object* object, const AttributeId& id) {
    const ClassAttributeStruct& entry = LinkListEntry(object, id);
    Host::FaultPoint(Host::Service::AttributeSet);
    ObjectStore::Get().RemoveAllLinks(object, entry.number);
}

}  // namespace Orvik::OM

void OM_set_pointers(Tag object, const Orvik::OM::AttributeId& id, int first, int count,
                     const Tag* targets) {
    std::vector<Tag> tags = OM_ask_tags(object, id);
    // The run must fit the present length, as the list never grows here. With 5 tags, first 3 and
    // count 2 pass; count 3 throws for index 5 against 0 to 4.
    if (count < 0 || first < 0 || static_cast<std::size_t>(first) + count > tags.size())
        Orvik::OM::ThrowIndexOutOfRange(first + count - 1, 0, static_cast<int>(tags.size()) - 1);
    std::copy(targets, targets + count, tags.begin() + first);
    OM_set_tags(object, id, std::move(tags));
}
