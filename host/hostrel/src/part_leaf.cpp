/*
 * Strips directories and the last extension: a.b/c.d.prt gives c.d, since the dot is sought only
 * after the last separator.
 */
#include "hostrel/part_leaf.hpp"

std::string PART_get_stripped_leaf(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    std::string_view leaf = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    if (const std::size_t dot = leaf.rfind('.'); dot != std::string_view::npos)
        leaf = leaf.substr(0, dot);
    return std::string(leaf);
}
