/*
 * Turns a parsed attribute token that names an object into a registered run-time object holding
 * its text's tag, the attribute title and the source string. InitObject also looks the named
 * object up and, when that object now goes by another name, writes the current name back into the
 * caller's token.
 */
#include "orlith/object_value_token.hpp"

#include "orlith/annotation.hpp"
#include "zentrak/host_class.hpp"

namespace Orvik::Annot {

// Constant initialisation sets this before the registration below runs at start-up.
constinit OM::ClassId ParametricText_ObjectValueTokenClassId = 0;

namespace {

const OM::HostClassRegistrations registration{ParametricText::ObjectValueToken::Register()};

bool IsPlainReference(const std::string& text) {
    return text.size() >= 2 && text[0] == '<' && (text[1] == 'W' || text[1] == 'w');
}

}  // namespace

// The name must not be empty, because PMTEXT's part search answers an empty name with the owning
// part.
bool Parser::IsObjectValueToken(const TC_PARSE_token_t* token) {
    return token && token->kind == TC_TOKEN_ATTRIBUTE && !token->object_name.empty();
}

ParametricText::ObjectValueToken::ObjectValueToken(int value, void* pointer)
    : OM::MethodicObject(value, pointer) {}
ParametricText::ObjectValueToken::~ObjectValueToken() = default;

OM::ClassRegistrant* ParametricText::ObjectValueToken::Register() {
    return new OM::ClassRegistrant("Orvik::Annot::ParametricText::ObjectValueToken", 0, nullptr,
                                   ParametricText_ObjectValueTokenClassId, 0x8000000Cu,
                                   OM::CLASS_TRANSIENT, 0, nullptr, "Orvik::OM::MethodicObject",
                                   "Orvik::Annot", 0, nullptr, 0,
                                   &OM::CreateHostObject<ObjectValueToken>,
                                   &OM::HostObjectSize<ObjectValueToken>, nullptr, nullptr);
}

// Text, title and source are stored before the first early return, so they hold even when no
// object is found.
void ParametricText::ObjectValueToken::InitObject(const PMTEXT& text, TC_PARSE_token_t& token,
                                                  const std::string& source) {
    m_text = text.GetTag();
    m_title = token.title;
    m_source = source;
    if (!ShouldRebuildReferenceName(token)) return;
    // The lookups that change nothing: a parse must not disturb what a resolution would try.
    m_object = text.GetNamedObjectFromPmtextAttrLinks(token.object_name);
    if (m_object == NULL_TAG) m_object = text.GetNamedObjectFromPartSearch(token.object_name);
    if (m_object == NULL_TAG) return;
    // For "<WA@T>" whose object is now called B, the text becomes "<WB@T>"; offset 2 skips the
    // "<W". An empty name leaves the token as parsed.
    const std::string name = PMTEXT_ask_target_name(m_object, true);
    if (name.empty() || name == token.object_name) return;
    // Only the plain form "<Wobject@title>" carries the name first; a quoted reference keeps its
    // text and gives the name through the token.
    if (IsPlainReference(token.text) &&
        token.text.compare(2, token.object_name.size(), token.object_name) == 0)
        token.text.replace(2, token.object_name.size(), name);
    token.object_name = name;
}

bool ParametricText::ObjectValueToken::ShouldRebuildReferenceName(const TC_PARSE_token_t&) const {
    return true;
}

}  // namespace Orvik::Annot
