#include "hostrel/user_attributes.hpp"

#include <map>
#include <string>
#include <unordered_map>

#include "zentrak/error.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"
#include "zentrak/user_name.hpp"

namespace {

// Tags are never reused within a session, so an entry of a deleted object is only unreachable.
using Attributes = std::unordered_map<Tag, std::map<std::string, ES_attribute_value_t>>;

Attributes& AllAttributes() {
    static Attributes attributes;
    return attributes;
}
[[maybe_unused]] const bool reset =
    (Orvik::Host::AddSessionReset([] { AllAttributes().clear(); }), true);

bool Alive(Tag object) { return object != NULL_TAG && TAG_ask_pointer_of_tag(object); }

}  // namespace

void ES_add_attribute(Tag object, const char* title, const ES_attribute_value_t& value) {
    if (!Alive(object)) Orvik::OM::ThrowDeletedTagError(object, "object");
    if (!title || !*title ||
        (value.type != ES_ATTR_TYPE_NUMBER && value.type != ES_ATTR_TYPE_STRING &&
         value.type != ES_ATTR_TYPE_USER_STRING))
        GM_RAISE(Orvik::Error::ES_ERR_BAD_ATTRIBUTE, "bad user attribute \"%s\" of type %d",
                 title ? title : "", value.type);
    AllAttributes()[object][title] = value;
}

bool ES_read_att_by_title(Tag object, const char* title, int type, ES_attribute_value_t* value) {
    if (!Alive(object) || !title) return false;
    const auto holder = AllAttributes().find(object);
    if (holder == AllAttributes().end()) return false;
    const auto found = holder->second.find(title);
    if (found == holder->second.end()) return false;
    const int held = found->second.type;
    const bool matches = type == ES_ATTR_TYPE_ANY || type == held ||
                         (type == ES_ATTR_TYPE_USER_STRING && held == ES_ATTR_TYPE_STRING);
    if (!matches) return false;
    if (value) *value = found->second;
    return true;
}

void ES_copy_all_attributes(Tag source, Tag destination, bool replace) {
    if (!Alive(destination)) Orvik::OM::ThrowDeletedTagError(destination, "object");
    const auto holder = AllAttributes().find(source);
    if (!Alive(source) || holder == AllAttributes().end() || source == destination) return;
    const auto copied = holder->second;  // the destination's entry may move the source's
    auto& target = AllAttributes()[destination];
    for (const auto& [title, value] : copied)
        if (replace || !target.contains(title)) target[title] = value;
}

void Orvik::Attr::CopyUserAttributes(Tag from, Tag to, bool replace) {
    ES_copy_all_attributes(from, to, replace);
}

void Orvik::Attr::UserName::Set(Tag object, const UString& name) {
    Orvik::OM::UserObjectName::Set(object, name);
}
