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
        if (added) m_entries.emplace_back(key, value);
        else m_entries[found->second].second = value;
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
