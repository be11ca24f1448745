// The host's operations on a table as one displayable entity: display data, view dependency,
// blanking, layers, its journal names, what loads and transfers with it.
#include <cctype>
#include <exception>
#include <string>
#include <unordered_map>

#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/xfer.hpp"
#include "kandor/naming_context.hpp"
#include "molvane/view_dependency.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "tressik/display.hpp"
#include "zentrak/error.hpp"
#include "zentrak/memory.hpp"

namespace Orvik {

namespace {

constexpr int kNamedObjectEntityType = 194;
constexpr int kPartsListValidator = 25;
constexpr int kTableValidator = 37;

// Blanking may come back to the table through its sections: the nested call returns at once.
int blankingDepth = 0;

// The next section is read after the action has run, so an action must leave its section alive and
// linked.
template <class Action>
void OnEverySection(const TABNOT& table, Action action) {
    for (TABNOT_section* section = table.ask_first_section(); section;
         section = section->ask_next())
        action(section);
}

// Runs the table's own blanking first and then the action on each section. The depth is counted
// for all tables together, so while one table is inside this function a call for another returns
// at once too.
template <class Base, class Action>
void Blanking(const TABNOT& table, Base base, Action action) {
    if (blankingDepth > 0) return;
    ++blankingDepth;
    // The destructor lowers the depth on a normal return and on a throw alike. Without it, one
    // failed blanking would make later calls return without doing anything.
    struct Leave {
        ~Leave() { --blankingDepth; }
    } leave;
    try {
        base();
        OnEverySection(table, action);
    } catch (...) {
        // Whatever was thrown leaves here as an Error::Severe that also names this place.
        Error::Severe converted = Error::Severe::Convert(std::current_exception());
        converted.addLocation(__FILE__, __LINE__);
        converted.Rethrow();
    }
}

std::string Trimmed(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// The part's named objects by stored name (trailing blanks dropped), the first of each name.
std::unordered_map<std::string, Tag> NamedObjects(Tag part) {
    std::unordered_map<std::string, Tag> byName;
    for (Tag tag : RM_ask_entities_of_type(part, kNamedObjectEntityType, -1))
        byName.emplace(Trimmed(RM_ask_entity_name(tag)), tag);
    return byName;
}

// Calls found for each object a "<%name>" run of the text names.
template <class Found>
void ForEachNamedRun(const std::string& text, const std::unordered_map<std::string, Tag>& byName,
                     Found found) {
    // In "<%width> x" the run starts at 0 and closes at 7, the name looked up is "WIDTH", and the
    // search goes on at 8, just behind the bracket. Stored names are not upper-cased, so one kept
    // in small letters finds no match. An opening without a closing bracket ends the search, as no
    // later run could close either.
    for (std::size_t at = text.find("<%"); at != std::string::npos; at = text.find("<%", at + 2)) {
        const std::size_t close = text.find('>', at + 2);
        if (close == std::string::npos) return;
        std::string name = text.substr(at + 2, close - at - 2);
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (const auto match = byName.find(name); match != byName.end()) found(match->second);
        at = close - 1;
    }
}

template <class Visit>
void ForEachRowAndHeaderRow(const TABNOT& table, Visit visit) {
    for (int i = 0; i < table.ask_nm_rows(); ++i) visit(table.ask_ith_row(i));
    for (int i = 0; i < table.ask_nm_header_rows(); ++i) visit(table.ask_ith_header_row(i));
}

std::string TextOf(const TABNOT_cell* cell) {
    // The text obtained here is released again after conversion, and the caller gets a string of
    // its own.
    TEXT_s* text = cell->ask_cell_text();
    std::string utf8 = TEXT_convert_to_utf8(text);
    TEXT_free(text);
    return utf8;
}

// Each object the cell texts of the table name, once per mention.
template <class Found>
void ForEachNamedObject(const TABNOT& table, Found found) {
    // The name map is built once for the whole table, and a part without named objects spares the
    // reading of the cell texts.
    const std::unordered_map<std::string, Tag> byName = NamedObjects(table.GetOwningPart());
    if (byName.empty()) return;
    ForEachRowAndHeaderRow(table, [&](const TABNOT_row* row) {
        for (int j = 0; j < row->ask_nm_cells(); ++j)
            if (const TABNOT_cell* cell = row->ask_ith_cell(j))
                ForEachNamedRun(TextOf(cell), byName, found);
    });
}

}  // namespace

// This and the following setters share one pattern: the qualified base call changes the table
// itself, then the sections get the same value. Without the qualifier the call would come straight
// back here.
void TABNOT::set_display_data(const RM_display_data_t& data) {
    RM_displayable_entity::set_display_data(data);
    OnEverySection(*this, [&](TABNOT_section* section) { section->set_display_data(data); });
}
void TABNOT::set_color(int color) {
    RM_displayable_entity::set_color(color);
    OnEverySection(*this, [&](TABNOT_section* section) { section->set_color(color); });
}
void TABNOT::set_line_font(int font) {
    RM_displayable_entity::set_line_font(font);
    OnEverySection(*this, [&](TABNOT_section* section) { section->set_line_font(font); });
}
void TABNOT::set_line_width(int width) {
    RM_displayable_entity::set_line_width(width);
    OnEverySection(*this, [&](TABNOT_section* section) { section->set_line_width(width); });
}
void TABNOT::make_dependent_in_view(Tag view) {
    RM_displayable_entity::make_dependent_in_view(view);
    OnEverySection(*this, [&](TABNOT_section* section) { section->make_dependent_in_view(view); });
}
bool TABNOT::remove_dependent_in_view(Tag view) {
    bool removed = RM_displayable_entity::remove_dependent_in_view(view);
    OnEverySection(*this, [&](TABNOT_section* section) {
        // The section call stands left of the || on purpose: with the operands swapped, the first
        // success would short-circuit the others and leave later sections dependent in the view.
        removed = section->remove_dependent_in_view(view) || removed;
    });
    return removed;
}
// Moves the dependency of the table and its sections, and makes an entity that was dependent in no
// view dependent in the target view. The earlier state has to be read before the move, which may
// change it. For the table the base version is named explicitly, because the virtual call would
// enter this method again without end.
void TABNOT::move_view_dependency(Tag fromView, Tag toView) {
    const auto move = [&](RM_displayable_entity* entity, bool base) {
        const bool wasDependent = ES_VDG_ask_first_view(entity->GetTag()) != NULL_TAG;
        if (base)
            entity->RM_displayable_entity::move_view_dependency(fromView, toView);
        else
            entity->move_view_dependency(fromView, toView);
        if (!wasDependent) ES_VDG_make_dependent(entity->GetTag(), toView);
    };
    move(this, true);
    OnEverySection(*this, [&](TABNOT_section* section) { move(section, false); });
}

// Sections are blanked by tag through the display attributes but unblanked by a direct call on the
// section. Either way the depth guard stops a call that returns to the table.
void TABNOT::process_blank() {
    Blanking(
        *this, [this] { RM_displayable_entity::process_blank(); },
        [](TABNOT_section* section) { DSS_ATTR_blank_object_privileged(section->GetTag()); });
}
void TABNOT::process_unblank() {
    Blanking(
        *this, [this] { RM_displayable_entity::process_unblank(); },
        [](TABNOT_section* section) { section->process_unblank(); });
}

void TABNOT::process_move_layer(int layer) {
    // Only the table's own layer is compared, so asking for that layer again does not bring over a
    // section that lies on another one.
    if (layer == RM_ask_display_data(this).layer) return;
    const OM::RollbackScope rollback;
    RM_displayable_entity::process_move_layer(layer);
    OnEverySection(*this, [&](TABNOT_section* section) { section->process_move_layer(layer); });
    // Header rows and their cells are moved one by one here; body rows are not touched by this
    // method.
    for (int i = 0; i < ask_nm_header_rows(); ++i) {
        TABNOT_row* row = ask_ith_header_row(i);
        row->process_move_layer(layer);
        for (int j = 0; j < row->ask_nm_cells(); ++j)
            if (TABNOT_cell* cell = row->ask_ith_cell(j)) cell->process_move_layer(layer);
    }
}

// One section with a leader is enough to refuse; a table without sections is accepted.
bool TABNOT::can_save_as_template() const {
    for (const TABNOT_section* section = ask_first_section(); section;
         section = section->ask_next())
        if (section->ask_nm_leaders() > 0) return false;
    return true;
}

char* TABNOT::ask_journal_class_name() { return SM_string_copy("Annotations.Table"); }

JAM_naming_context_t* TABNOT::ask_sid_context() {
    return JAM_create_naming_context(PART_ask_part_of_object_p(this), ".Annotations.Tables");
}

// The parts list class is looked up by name at run time. While it is not registered the lookup
// gives null, and the answer is 37 for whatever table asks.
int TABNOT::GetAutotestValidator() const {
    const OM::ClassInfo* partsList = OM::Registry::FindByName("Orvik::PLIST");
    return partsList && OM::IsSubClass(GetClassId(), partsList->id) ? kPartsListValidator
                                                                    : kTableValidator;
}

// Adds the columns, the body and header rows, their cells and the objects named in the cell texts.
// Empty cell entries are passed over, and sections are not added.
void TABNOT::AskPmiRefsToLoad(OM::TagSet* refs) const {
    if (!refs) return;
    for (int j = 0; j < ask_nm_cols(); ++j) refs->Insert(ask_ith_col(j)->GetTag());
    ForEachRowAndHeaderRow(*this, [&](const TABNOT_row* row) {
        refs->Insert(row->GetTag());
        for (int j = 0; j < row->ask_nm_cells(); ++j)
            if (const TABNOT_cell* cell = row->ask_ith_cell(j)) refs->Insert(cell->GetTag());
    });
    ForEachNamedObject(*this, [&](Tag named) { refs->Insert(named); });
}

void TABNOT::implement_prepare_for_xfer() {
    // Sections keep their matrices as values, not as objects of their own: none to take along.
    std::unordered_set<Tag> prepared;
    ForEachNamedObject(*this, [&](Tag named) {
        if (prepared.insert(named).second) XFER_prepare_dependent(named);
    });
}

}  // namespace Orvik
