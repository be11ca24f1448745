/*
 * Keeps the name of a reference token as written wherever its text holds "$=".
 */
#include "table/no/ind/plist_object_value_token.hpp"

namespace Orvik::Table::PartsList {

bool ObjectValueToken::ShouldRebuildReferenceName(const TC_PARSE_token_t& token) const {
    return token.text.find("$=") == std::string::npos;
}

}  // namespace Orvik::Table::PartsList
