/*
 * Builds a hash set of objects told apart purely by their address, and deletes its members in one
 * pass.
 */
#include "table/no/ind/tabnot_old_sets.hpp"

#include "zentrak/memory.hpp"

namespace Orvik::Table::Note {

namespace {

bool SameObject(const void* a, const void* b) { return a == b; }
std::size_t AddressHash(const void* object) { return MACH_hash_address_unbounded(object); }

}  // namespace

HeldClientSet::HeldClientSet(Tag part)
    : m_set(OM::OldHashSetFactory::object(part, &SameObject, &SameObject, &AddressHash,
                                          &AddressHash, 256)) {}

void HeldClientSet::DeleteMembers() {
    void** members = nullptr;
    const int count = m_set->AskMembers(&members);
    // Frees the array of members when the function ends; the objects it lists are deleted one by
    // one below.
    const Memory::SmBlock<void*> held(members);
    for (int i = 0; i < count; ++i) {
        // Members are objects of the set's maker; one already gone is skipped.
        auto* object = static_cast<OM::Object*>(members[i]);
        // The check comes before GetTag, which would read through the pointer of a deleted object.
        if (OM_valid_pointer(object)) OM_delete_object(object->GetTag());
    }
}

}  // namespace Orvik::Table::Note
