#pragma once
// Owning handles of what the upgrades and conversions of old tables hold: texts and the object
// sets of one run, each released on every path out of its scope.
#include <memory>

#include "zentrak/memory.hpp"
#include "zentrak/old_hash_set.hpp"
#include "zentrak/om_attribute.hpp"
#include "zentrak/tag_set.hpp"
#include "zentrak/text.hpp"

namespace Orvik::Table::Note {

// A set of clients that compares and hashes by address; deleting it leaves its members.
class HeldClientSet {
public:
    explicit HeldClientSet(Tag part);
    HeldClientSet(const HeldClientSet&) = delete;
    HeldClientSet& operator=(const HeldClientSet&) = delete;
    ~HeldClientSet() { OM_delete_object(m_set->GetTag()); }
    OM::OldHashSet* operator->() const { return m_set; }
    // Deletes every member at once; the set stays, empty of live members.
    void DeleteMembers();

private:
    OM::OldHashSet* m_set;
};

class HeldTagSet {
public:
    explicit HeldTagSet(Tag part) : m_set(OM::TagSetFactory::object(part)) {}
    HeldTagSet(const HeldTagSet&) = delete;
    HeldTagSet& operator=(const HeldTagSet&) = delete;
    ~HeldTagSet() { OM_delete_object(m_set->GetTag()); }
    OM::TagSet* operator->() const { return m_set; }

private:
    OM::TagSet* m_set;
};

}  // namespace Orvik::Table::Note
