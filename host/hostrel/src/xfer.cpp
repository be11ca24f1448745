// Object transfer over the object manager: gather, copy, redirect, fix up.
#include "hostrel/xfer.hpp"

#include "hostrel/transform.hpp"

#include <deque>
#include <unordered_set>
#include <vector>

#include "hostrel/part.hpp"
#include "zentrak/session.hpp"

namespace {

// Both pointers refer to data owned by the transfer in progress: dependents is set while
// gathering, map while fixing up.
struct Running {
    std::vector<Tag>* dependents = nullptr;
    const Orvik::OM::Bimap* map = nullptr;
};
Running g_running;

std::vector<Tag>& Prepared() {
    static std::vector<Tag> prepared;
    return prepared;
}
[[maybe_unused]] const bool reset =
    (Orvik::Host::AddSessionReset([] { Prepared().clear(); }), true);

// Restores the previous state on every exit, exceptions included, so no pointer to a finished
// transfer's locals remains and a transfer started from within another hands back the outer one's
// pointers.
class RunningScope {
public:
    RunningScope() : m_saved(g_running) {}
    ~RunningScope() { g_running = m_saved; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    Running m_saved;
};

// The sources and what goes along with them, each once, in the order met (breadth first, so a
// deep ownership chain needs no recursion).
std::vector<Tag> Gather(int count, const Tag* sources) {
    std::vector<Tag> order;
    std::unordered_set<Tag> seen;
    std::deque<Tag> pending(sources, sources + count);
    std::vector<Tag> dependents;
    g_running.dependents = &dependents;
    while (!pending.empty()) {
        const Tag tag = pending.front();
        pending.pop_front();
        // Duplicates are dropped here rather than when queued. With sources A and B, where A owns
        // C and names B as dependent, the queue after A is B, C, B and the order becomes A, B, C.
        if (tag == NULL_TAG || !seen.insert(tag).second) continue;
        Orvik::OM::Object* object = TAG_ask_pointer_of_tag(tag);
        if (!object) Orvik::OM::ThrowDeletedTagError(tag, "transfer source");
        order.push_back(tag);
        // Emptied for each object, so dependents named by an earlier one are not queued again.
        dependents.clear();
        object->prepare_for_xfer();
        for (Tag owned : Orvik::OM::OM_ask_owned_references(object)) pending.push_back(owned);
        pending.insert(pending.end(), dependents.begin(), dependents.end());
    }
    return order;
}

}  // namespace

void XFER_transfer_objects_directly(int count, const Tag* sources, Tag targetPart,
                                    Orvik::OM::Bimap* map) {
    if (count < 0 || (count > 0 && !sources) || !map)
        GM_INTERNAL("transfer of %d objects without sources or map", count);
    PART_ask_units(targetPart);  // a live part, else its error
    trnsf = ES_transform_t{};
    const RunningScope running;
    const Orvik::OM::RollbackScope rollback;
    const std::vector<Tag> order = Gather(count, sources);
    // The list it pointed to was local to Gather and is gone.
    g_running.dependents = nullptr;
    std::vector<Orvik::OM::Object*> copies;
    copies.reserve(order.size());
    {
        const Orvik::OM::CreationPartScope inTarget(targetPart);
        for (Tag tag : order) {
            const Orvik::OM::Object* source = TAG_ask_pointer_of_tag(tag);
            const Tag copyTag = OM_create_object(source->GetClassId());
            Orvik::OM::Object* copy = TAG_ask_pointer_of_tag(copyTag);
            Orvik::OM::OM_copy_attributes(copy, source);
            map->Insert(tag, copyTag);
            copies.push_back(copy);
        }
    }
    // A separate pass, because a reference may lead to an object copied later: if A refers to B
    // and is copied first, B has no entry in the map until the loop above ends.
    for (Orvik::OM::Object* copy : copies) Orvik::OM::OM_remap_references(copy, map->Forward());
    // Published only now, so fixup_xfered_object can call XFER_ask_map when every copy exists and
    // has its references remapped.
    g_running.map = map;
    for (Orvik::OM::Object* copy : copies) copy->fixup_xfered_object();
}

void XFER_transfer_objects(int count, const Tag* sources, Tag targetPart,
                           const double transform[12], int, int, int, bool, Orvik::OM::Bimap* map,
                           const void*) {
    static constexpr double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // A null transform passes as the identity; otherwise the comparison is exact, so even a tiny
    // deviation raises the error.
    for (int i = 0; transform && i < 12; ++i)
        if (transform[i] != identity[i])
            GM_INTERNAL("this host transfers without a transformation");
    XFER_transfer_objects_directly(count, sources, targetPart, map);
}

const void* XFER_ask_annotation_app_data() {
    // Only the address matters; being static, it is the same at every call.
    static const int annotations = 0;
    return &annotations;
}

void XFER_prepare_dependent(Tag object) {
    Prepared().push_back(object);
    // Outside gathering the object is merely recorded in the prepared list. A null tag is recorded
    // there too but not queued.
    if (g_running.dependents && object != NULL_TAG) g_running.dependents->push_back(object);
}

const std::vector<Tag>& XFER_prepared_for_test() { return Prepared(); }

const Orvik::OM::Bimap* XFER_ask_map() { return g_running.map; }
