#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zentrak/flat_index.hpp"
#include "zentrak/om.hpp"

namespace Orvik::OM {

extern ClassId TagSetClassId;

// A transient object-manager set of tags: membership, insertion and removal in O(1), members in
// the order they were first inserted. Deleted with OM_delete_object like any object.
class TagSet : public TaggedObject {
public:
    TagSet(int value, void* pointer);
    ~TagSet() override;
    static ClassRegistrant* Register();

    bool IsMember(Tag tag) const { return m_index.Contains(tag); }
    // False when the tag was already a member (the null tag is never one).
    bool Insert(Tag tag);
    bool Remove(Tag tag);
    int Count() const { return static_cast<int>(m_index.Size()); }
    std::vector<Tag> AskMembers() const;
    // The members in an SM_alloc array the caller frees with SM_free; null when empty.
    int AskMembers(Tag** members) const;

private:
    void Compact();
    std::vector<Tag> m_order;  // removed members leave a null tag until the next compaction
    // A member -> where it stands in the order: a set of many members costs no heap node per
    // member to make, walk or free.
    FlatIndex<Tag, std::uint32_t> m_index;
};

class TagSetFactory {
public:
    // An empty set made in the part (0: the current creation part).
    static TagSet* object(Tag part);
};

}  // namespace Orvik::OM
