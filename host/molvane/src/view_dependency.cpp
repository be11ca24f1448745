// View-dependency records and display bits of entities.
#include "molvane/view_dependency.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hostrel/entity.hpp"
#include "hostrel/record.hpp"
#include "live.hpp"
#include "molvane/view.hpp"
#include "zentrak/om.hpp"

namespace {

// Called only for the error it raises on a dead tag or another class; the object itself is not
// needed.
void CheckEntity(Tag entity) {
    Orvik::Molvane::Live<Orvik::RM_displayable_entity>(entity, "Orvik::RM_displayable_entity");
}

Orvik::VIEW_base* ViewOrNull(Tag view) {
    // A cast from null gives null, so a dead tag and an object of another class answer alike.
    return dynamic_cast<Orvik::VIEW_base*>(TAG_ask_pointer_of_tag(view));
}

// The views the entity is dependent in.
std::vector<Orvik::VIEW_base*> ViewsOf(Tag entity) {
    std::vector<Orvik::VIEW_base*> views;
    // The views are found from the entity's side, through the reverse index, so there is no need
    // to search every view. Their order is that of the index, which RemoveOneRecord relies on.
    for (const Tag referrer : Orvik::OM::OM_ask_referrers(entity))
        if (Orvik::VIEW_base* view = ViewOrNull(referrer)) views.push_back(view);
    return views;
}

bool Lists(const Orvik::VIEW_base& view, Tag entity) {
    const auto& tags = view.m_dependents.Get();
    return std::find(tags.begin(), tags.end(), entity) != tags.end();
}

// A dead entity counts as having no records instead of raising.
int CountRecords(Tag entity) {
    return TAG_ask_pointer_of_tag(entity) ? static_cast<int>(ViewsOf(entity).size()) : 0;
}

// The newest record goes first, as the record manager drops records from the end.
void RemoveOneRecord(Tag entity) {
    const std::vector<Orvik::VIEW_base*> views = ViewsOf(entity);
    // Drops one record per call, and does nothing when none is left.
    if (!views.empty()) ES_VDG_remove_dependent_in_view(entity, views.back()->GetTag());
}

// The record manager counts and drops view-dependency records through this library.
[[maybe_unused]] const bool handlerRegistered =
    (RM_register_record_type_handler(RM__record_type_codes[25], {&CountRecords, &RemoveOneRecord}),
     true);

}  // namespace

// Both tags are checked before anything changes, so a failed call leaves the view's list as it
// was.
void ES_VDG_make_dependent(Tag entity, Tag view) {
    CheckEntity(entity);
    Orvik::VIEW_base& live = Orvik::Molvane::Live<Orvik::VIEW_base>(view, "Orvik::VIEW_base");
    // Keeps an entity at most once in a view's list, which is why a removal needs to erase only
    // one entry.
    if (Lists(live, entity)) return;
    // The position is the current length, so the entity is appended: with two dependents listed it
    // goes to index 2.
    Orvik::OM::Store::RefInsert(&live, Orvik::VIEW_base::dependentsAttId, live.m_dependents,
                                static_cast<int>(live.m_dependents.Get().size()), entity);
}

// Unlike making a dependency, this does not raise: a dead view, another class or an entity that is
// not listed gives false. The return value tells whether an entry was erased.
bool ES_VDG_remove_dependent_in_view(Tag entity, Tag view) {
    Orvik::VIEW_base* live = ViewOrNull(view);
    if (!live) return false;
    const auto& tags = live->m_dependents.Get();
    const auto found = std::find(tags.begin(), tags.end(), entity);
    if (found == tags.end()) return false;
    Orvik::OM::Store::RefErase(live, Orvik::VIEW_base::dependentsAttId, live->m_dependents,
                               static_cast<int>(found - tags.begin()));
    return true;
}

// A null view stands for every view the entity depends in.
bool ES_VDG_remove(Tag entity, Tag view) {
    if (view != NULL_TAG) return ES_VDG_remove_dependent_in_view(entity, view);
    bool removed = false;
    // ViewsOf returns a separate vector, so erasing references inside the loop does not disturb
    // the walk. The compound assignment calls the removal each time, even after one has succeeded.
    for (Orvik::VIEW_base* each : ViewsOf(entity))
        removed |= ES_VDG_remove_dependent_in_view(entity, each->GetTag());
    return removed;
}

// The reverse index keeps referrers in the order they came: its first view is the oldest record.
Tag ES_VDG_ask_first_view(Tag entity) {
    return TAG_ask_pointer_of_tag(entity)
               ? Orvik::OM::OM_ask_first_referrer_of_class(entity, Orvik::VIEW_baseClassId)
               : NULL_TAG;
}

// Gives false for a dead view or another class, without raising.
bool ES_VDG_is_dependent_in_view(Tag entity, Tag view) {
    const Orvik::VIEW_base* live = ViewOrNull(view);
    return live && Lists(*live, entity);
}

int ES_VDG_ask_view_count(Tag entity) { return CountRecords(entity); }

std::vector<Tag> ES_VDG_ask_all_views(Tag entity) {
    std::vector<Tag> views;
    if (!TAG_ask_pointer_of_tag(entity)) return views;
    for (const Orvik::VIEW_base* view : ViewsOf(entity)) views.push_back(view->GetTag());
    return views;
}

// The caller receives its own vector and may therefore remove dependents while walking it.
std::vector<Tag> ES_VDG_ask_dependents(Tag view) {
    const Orvik::VIEW_base* live = ViewOrNull(view);
    return live ? live->m_dependents.ToVector() : std::vector<Tag>{};
}

// The bit is the display record's view-dependent flag; its display code stays.
void ES_VDG_set_display_bit(Tag entity, bool on) {
    CheckEntity(entity);
    rmwdsp(entity, RM_ask_display_record(entity).mode, on ? 1 : 0);
}

bool ES_VDG_ask_display_bit(Tag entity) { return RM_ask_display_record(entity).flag != 0; }

void ES_VDG_make_dependent_in_view(Tag entity, Tag view) { ES_VDG_make_dependent(entity, view); }

void ES_VDG_move_view_dependency(Tag entity, Tag fromView, Tag toView) {
    // Needed for correctness: with equal views the insertion below would do nothing and the
    // removal would then drop the only record.
    if (fromView == toView) return;
    // The new record is made before the old one goes, so a bad target view raises while the old
    // dependency is still intact.
    ES_VDG_make_dependent(entity, toView);
    ES_VDG_remove_dependent_in_view(entity, fromView);
}
