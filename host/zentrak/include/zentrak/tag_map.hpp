#pragma once
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zentrak/tag.hpp"

namespace Orvik::OM {

// A map from tags to tags, kept in the order keys were first inserted; look-up is O(1).
class TagMap {
public:
    // Inserting a key again replaces its value in place.
    void Insert(Tag key, Tag value) {
        const auto [found, added] = m_index.emplace(key, m_entries.size());
        if (added)
            m_entries.emplace_back(key, value);
        else
            m_entries[found->second].second = value;
    }
    bool Find(Tag key, Tag* value) const {
        const auto found = m_index.find(key);
        if (found == m_index.end()) return false;
        if (value) *value = m_entries[found->second].second;
        return true;
    }
    // The value of the key; the null tag when the key is not in the map.
    Tag Ask(Tag key) const {
        Tag value = NULL_TAG;
        return Find(key, &value) ? value : NULL_TAG;
    }
    std::size_t Size() const { return m_entries.size(); }
    const std::vector<std::pair<Tag, Tag>>& Entries() const { return m_entries; }

private:
    std::vector<std::pair<Tag, Tag>> m_entries;
    std::unordered_map<Tag, std::size_t> m_index;
};

}  // namespace Orvik::OM

namespace Orvik::OM {

// A one-to-one map kept both ways, as an object transfer hands its sources and copies around.
class Bimap {
public:
    void Insert(Tag source, Tag copy) {
        m_forward.Insert(source, copy);
        m_backward.Insert(copy, source);
    }
    const TagMap& Forward() const { return m_forward; }
    const TagMap& Backward() const { return m_backward; }

private:
    TagMap m_forward;
    TagMap m_backward;
};

}  // namespace Orvik::OM

// The copy of a source, or the source of a copy; the null tag when the map holds none.
inline Tag OM_lookup_in_bimap(const Orvik::OM::Bimap* map, Tag source) {
    return map ? map->Forward().Ask(source) : NULL_TAG;
}
inline Tag OM_lookup_in_bimap_backwards(const Orvik::OM::Bimap* map, Tag copy) {
    return map ? map->Backward().Ask(copy) : NULL_TAG;
}
