/*
 * Adds an occurrence of a component, or swaps the occurrences of given instances for those of
 * another component, and tells the listeners. A replacement runs in fixed steps: gather the old
 * occurrences, call the first listeners, make the new occurrences while logging the old, call the
 * rest. One data record is passed to all these listeners, so a change one makes to it is seen by
 * the next.
 */
#include "vardel/assembly_edit.hpp"

#include "hostrel/part_hooks.hpp"
#include "hostrel/update.hpp"
#include "peldrin/assembly.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/om.hpp"
#include "zentrak/tag_set.hpp"

namespace {

// The set the listeners see, deleted after them on every path.
class InstanceSet {
public:
    explicit InstanceSet(const std::vector<Tag>& instances)
        : m_set(Orvik::OM::TagSetFactory::object(NULL_TAG)) {
        for (const Tag instance : instances) m_set->Insert(instance);
    }
    ~InstanceSet() {
        // The tag is looked up first, so a set that is already gone by now is not deleted a second
        // time.
        if (TAG_ask_pointer_of_tag(m_tag)) OM_delete_object(m_tag);
    }
    InstanceSet(const InstanceSet&) = delete;
    InstanceSet& operator=(const InstanceSet&) = delete;
    Orvik::OM::TagSet* get() const { return m_set; }

private:
    Orvik::OM::TagSet* m_set;
    // Initialised from m_set, which must therefore stay declared above it.
    Tag m_tag = m_set->GetTag();
};

}  // namespace

Tag ASSY_add_component(Tag parent, Tag component) {
    const Tag made = OCC_create_part_occ_for_test(parent, component);
    if (Orvik::Part::IPlistModuleRoot* root = Orvik::Part::AskPlistModuleRoot()) {
        const Tag part = TAG_ask_pointer_of_tag(made)->GetOwningPart();
        root->AddPartOccToAssy(OCC_ask_root_part_occ(part), made);
    }
    return made;
}

void ASSY_replace_component(const std::vector<Tag>& instances, Tag component) {
    const InstanceSet set(instances);
    Tag replaced = NULL_TAG;
    // Collected before any occurrence is made, because the new ones get the same instances below
    // and must not be taken for old ones.
    std::vector<Tag> old;
    for (const Tag instance : instances)
        for (const Tag occurrence : OCC_ask_part_occs_of_instance(instance))
            if (!UPDATE_is_entity_logged_for_delete(occurrence)) {
                old.push_back(occurrence);
                // Overwritten for each occurrence taken, so the listeners get the component part
                // of the last one, or NULL_TAG when there was none.
                replaced = OCC_ask_component_part(occurrence);
            }
    PART_open_as_part_data_t data{replaced, component, set.get()};
    for (const PART_open_as_part_cb_t callback : PART_ask_pre_open_as_part_cbs()) callback(&data);
    for (const Tag occurrence : old) {
        const Tag made =
            OCC_create_part_occ_for_test(OCC_ask_parent_part_occ(occurrence), component);
        OCC_set_instance_for_test(made, OCC_ask_instance_of_part_occ(occurrence));
        UPDATE_log_entity_to_delete(occurrence);
    }
    for (const PART_open_as_part_cb_t callback : PART_ask_open_as_part_cbs()) callback(&data);
    CALLBACK_call_list(PART_open_as_part_reason(), &data);
}
