#pragma once
#include "hostrel/entity.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/plist_prefs.hpp"

namespace Orvik {

// The per-part defaults of new parts lists; the section part lives in the part's table root.
class PLIST_root : public ES_base_parameter {
#include "table/no/ind/plist_root_om.inc"

public:
    void init_object(Tag owner);

    virtual void ask_plist_prefs(PLIST_prefs_s* prefs) const;
    virtual void set_plist_prefs(const PLIST_prefs_s* prefs);
    virtual void* ask_nav() const { return nav; }
    virtual void set_nav(void* value) { store_nav(value); }
    virtual int ask_manual_text_color() const { return manual_text_color; }
    virtual void set_manual_text_color(int color) { store_manual_text_color(color); }
    virtual void SetProtected(bool isProtected) { store_m_protected(isProtected); }
    virtual bool IsProtected() const { return m_protected; }
};

}  // namespace Orvik
