#pragma once
// The table module's anchors: the per-part root with the part's default preferences and its
// local clipboard, the session root the host calls back through, and a carrier of one pointer.
#include <vector>

#include "hostrel/entity.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/tabnot_prefs.hpp"

namespace Orvik {

class TABNOT_section;

class TABNOT_root : public ES_base_parameter {
#include "table/no/ind/tabnot_root_om.inc"

public:
    // Becomes an entity of the owner's part and takes its defaults from the customer defaults,
    // the global lettering and the product-manager defaults.
    void init_object(Tag owner);

    virtual void ask_section_prefs(TABNOT_section_prefs_t* prefs) const;
    // Checked whole before the first store: a refused record changes nothing.
    virtual void set_section_prefs(const TABNOT_section_prefs_t* prefs);
    virtual void ask_cell_prefs(TABNOT_cell_prefs_t* prefs) const;
    // The border fields of the cell defaults: the part's creation display of cells.
    void ask_cell_border_prefs(TABNOT_cell_prefs_t* prefs) const;
    virtual void set_cell_prefs(const TABNOT_cell_prefs_t* prefs);
    virtual void GetTabularNotePrefs(Table::Note::TabularNotePreferences* prefs) const;
    // The two locks are stored before the method is checked: a refused method keeps them.
    virtual void SetTabularNotePrefs(const Table::Note::TabularNotePreferences* prefs);

    // The local clipboard of copied rows, columns and cells, and the members that go with them.
    virtual void erase_local_clipboard();
    virtual void copy_to_local_clipboard(int count, Tag* objects, int memberCount, Tag* members);
    // New arrays (SM_free) of the clipboard objects and member objects; the object count.
    virtual int read_from_local_clipboard(Tag** objects, int* memberCount, Tag** members) const;
    virtual void set_nm_clipboard_cols(int count);
    virtual int ask_nm_clipboard_cols() const;

    virtual void* ask_nav() const;
    virtual void set_nav(void* nav);
    virtual TABNOT_section* ask_current_section() const;
    // An occurrence of a section is not remembered.
    virtual void set_current_section(TABNOT_section* section);

private:
    void implement_check_validity();
};

class TABNOT_session_root : public OM::TaggedObject {
#include "table/no/ind/tabnot_session_root_om.inc"

public:
    virtual bool DeleteSelectedTableElements(Tag tag);
    // Only sections of plain tables: parts lists keep their own rules.
    virtual bool IsAdoptableByQuellmind(Tag tag);
};

class TABNOT_general_node : public OM::MethodicObject {
#include "table/no/ind/tabnot_general_node_om.inc"

public:
    virtual void* ask_data() const;
    virtual void set_data(void* value);
};

}  // namespace Orvik

// The work part's root, found or made there (the part's modified state left as it was); null
// without a work part.
Orvik::TABNOT_root* TABNOT_ask_module_root();

namespace Orvik::Table::Note {
// The work part's table-wide defaults; without a work part zero-filled, and nothing stored.
void AskTabularNotePrefs(TabularNotePreferences* prefs);
void SetTabularNotePrefs(const TabularNotePreferences* prefs);
// A root's table-wide and continuation-note defaults from the product-manager defaults; nothing
// for a null root.
void InitTabularNotePreferencesForQJ8(TABNOT_root* root);
}  // namespace Orvik::Table::Note
