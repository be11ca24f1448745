#pragma once
// User attributes: values users hang on objects under a title. An object holds at most one
// attribute of a title; adding one again replaces it.
#include <string>

#include "zentrak/tag.hpp"
#include "zentrak/text.hpp"

namespace Orvik::Error {
inline constexpr int ES_ERR_BAD_ATTRIBUTE = 640301;
}  // namespace Orvik::Error

inline constexpr int ES_ATTR_TYPE_NUMBER = 3;
inline constexpr int ES_ATTR_TYPE_STRING = 4;
// A string attribute users hang on components by hand; read as this type, a plain string
// attribute of the title answers as well.
inline constexpr int ES_ATTR_TYPE_USER_STRING = 5;
// Asks for an attribute of the title whatever its type.
inline constexpr int ES_ATTR_TYPE_ANY = 100;

struct ES_attribute_value_t {
    int type = ES_ATTR_TYPE_STRING;
    double number = 0.0;  // of a number attribute
    std::string text;     // of a string attribute (UTF-8)
};

// The type must be ES_ATTR_TYPE_NUMBER, ES_ATTR_TYPE_STRING or ES_ATTR_TYPE_USER_STRING and the
// title not empty, else ES_ERR_BAD_ATTRIBUTE; an object that is not alive raises the deleted-tag
// error.
void ES_add_attribute(Tag object, const char* title, const ES_attribute_value_t& value);
// True with the value when the object has an attribute of the title and the type asked.
bool ES_read_att_by_title(Tag object, const char* title, int type, ES_attribute_value_t* value);
// Every user attribute of the source is given to the destination; with replace false, a title
// the destination already has keeps its value there.
void ES_copy_all_attributes(Tag source, Tag destination, bool replace);

namespace Orvik::Attr {
// ES_copy_all_attributes under the name the attribute services give it.
void CopyUserAttributes(Tag from, Tag to, bool replace);
// The name users know the object by (zentrak/user_name.hpp).
struct UserName {
    static void Set(Tag object, const UString& name);
};
}  // namespace Orvik::Attr
