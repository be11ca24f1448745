#pragma once
#include <new>
#include "hostrel/entity_type.hpp"

#include "zentrak/memory.hpp"

// The selection library's snap hook: what was picked, and the functions through which a hook
// offers derived objects (snap points) in its place.

// One selected object: the object, its entity type and subtype, and where it was picked.
struct TRELLWIN_selected_object_t {
    Tag object = NULL_TAG;
    int type = 0;
    int subtype = 0;
    double pick[3] = {0, 0, 0};
    Tag view = NULL_TAG;
};

// The selection's tests, supplied by the selection library (by tests here). The first asks
// whether the object (with its type record) may give snap points at all, the second whether a
// derived object is taken.
struct TRELLWIN_snap_support_t {
    bool (*accept_object)(const void* pick, int flags, const TRELLWIN_selected_object_t* selected,
                          Tag object, const RM_type_subtype_t* type) = nullptr;
    bool (*accept_derived)(const void* pick, const TRELLWIN_selected_object_t* derived) = nullptr;
};

// A record that outlives the command (SM_alloc_persistent), released with SM_free.
inline TRELLWIN_selected_object_t* TRELLWIN_create_selected_object() {
    void* memory = SM_alloc_persistent(sizeof(TRELLWIN_selected_object_t));
    return new (memory) TRELLWIN_selected_object_t{};
}
