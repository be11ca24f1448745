/*
 * Keeps one root object per part, which holds the part's default section, cell and table-wide
 * preferences and a local clipboard. TABNOT_ask_module_root gives the work part's root: first from
 * a remembered pair of tags, then by a search, and last by making one. init_object fills a root in
 * a fixed order, because its last step reads back the section preferences that an earlier step
 * stored. The setters take whole records and store them field by field; the matching getters zero
 * the record first and put newly made texts in it. The clipboard holds copies of rows, columns and
 * cells made in the root's own part, while its members are kept as the tags the caller passed.
 */
#include "table/no/ind/tabnot_root.hpp"
#include "table/no/ind/session_reset.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "hostrel/creation_display.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/update.hpp"
#include "hostrel/xfer.hpp"
#include "lusmere/pman.hpp"
#include "orlith/annotation.hpp"
#include "orlith/lettering.hpp"
#include "peldrin/occurrence.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/plist_services.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_customer_defaults.hpp"
#include "table/no/ind/tabnot_module.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "yarrowby/font.hpp"
#include "zentrak/error.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/session.hpp"
#include "zentrak/text.hpp"

namespace {

using namespace Orvik;

// Picks the creation display that ask_cell_border_prefs reads for the border fields.
constexpr int kCellEntityType = 165;
// The highest colour the validity checks accept, for the text as well as for the two line triples.
// The triples also accept -1.
constexpr int kMaxColor = 217;

// The root last found per work part, so that asking for defaults costs no search.
Tag g_lastPart = NULL_TAG;
Tag g_lastRoot = NULL_TAG;
// The initialiser is there for its effect: it registers the reset during static initialisation.
// Nothing reads the flag, hence maybe_unused. After a reset both tags are null, so the next
// request searches again.
[[maybe_unused]] const bool registered =
    Orvik::Table::AddLibrarySessionReset([] { g_lastPart = g_lastRoot = NULL_TAG; });

// A remembered tag may outlive its object, so the tag alone proves nothing. The object must be of
// exactly the root class and still belong to the given part. The class test comes first, so the
// owning part is asked of a root only.
TABNOT_root* LiveRootOf(Tag part, Tag root) {
    OM::Object* object = root != NULL_TAG ? TAG_ask_pointer_of_tag(root) : nullptr;
    if (!OM::IsExactClass(object, TABNOT_rootClassId) || object->GetOwningPart() != part)
        return nullptr;
    return static_cast<TABNOT_root*>(object);
}

// Gives the first root that passes LiveRootOf. Null means that the part has none yet, which makes
// TABNOT_ask_module_root create one.
TABNOT_root* FindRoot(Tag part) {
    for (Tag tag : OM::OM_ask_objects_of_class_in_part(part, TABNOT_rootClassId))
        if (TABNOT_root* root = LiveRootOf(part, tag)) return root;
    return nullptr;
}

// Making the root is no edit of the user's: the part's transient mark covers it and is taken off
// afterwards unless it was there before.
class TransientModScope {
public:
    // The former state is read in the initialiser list, before the body sets the mark. Read after
    // that, it would be set in every case and the destructor would leave the mark on the part.
    explicit TransientModScope(Tag part) : m_part(part), m_wasSet(PART_ask_transient_mod(part)) {
        PART_set_transient_mod(part);
    }
    // The part may have gone while the scope was open, so its tag is resolved again before the
    // mark is cleared.
    ~TransientModScope() {
        if (!m_wasSet && TAG_ask_pointer_of_tag(m_part)) PART_clear_transient_mod(m_part);
    }
    // A copy would run the destructor a second time and could take the mark off while the first
    // scope is still open.
    TransientModScope(const TransientModScope&) = delete;
    TransientModScope& operator=(const TransientModScope&) = delete;

private:
    Tag m_part;
    bool m_wasSet;
};

// An empty string becomes null and not an empty text. Otherwise the result is a new text that
// belongs to the record it is put in; InitTabularNotePreferencesForQJ8 shows it being released
// with TEXT_free.
TEXT_s* TextOrNull(const std::string& text) {
    return text.empty() ? nullptr : TEXT_create(text.c_str());
}

// The format attribute lets the compiler check the arguments against the format string, so a new
// call with a wrong type shows up as a warning. Messages longer than 255 characters are cut by
// vsnprintf.
__attribute__((format(printf, 2, 3))) void Report(const OM::Object* object, const char* format,
                                                  ...) {
    char message[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    OM_check_message_with_severity(object, 5, message);
}

// Both ends belong to the range: with low 1 and high 3, the values 1 and 3 pass while 0 and 4
// fail.
bool Within(int value, int low, int high) { return value >= low && value <= high; }

std::uint32_t ClassNumber(const OM::Object* object) {
    return OM::Registry::Get(object->GetClassId()).number;
}

// Classes a clipboard member may have; those this host does not register are left out.
bool IsMemberClass(const OM::Object* object) {
    static constexpr const char* kNames[] = {
        "Orvik::PNT_point",           "Orvik::CURVE_wireframe",     "Orvik::OCC_entity_occurrence",
        "Orvik::OCC_shadow_part_occ", "Orvik::OCC_part_occurrence", "Orvik::GRP_group"};
    for (const char* name : kNames) {
        const OM::ClassInfo* info = OM::Registry::FindByName(name);
        if (info && OM::IsSubClass(object->GetClassId(), info->id)) return true;
    }
    return false;
}

// Empty slots are skipped, and unmerge is called on merge parents only, since the whole set is
// undone from there.
void UnmergeCellsOf(const TABNOT_array* array) {
    for (int i = 0; i < array->ask_nm_items(); ++i)
        if (TABNOT_cell* cell = array->ask_ith_item(i); cell && cell->is_merge_parent())
            cell->unmerge();
}

}  // namespace

// The remembered pair is tried first and is checked again by LiveRootOf, so a deleted root leads
// to a new search and not to a dead pointer. Asking can therefore create an object in the work
// part, even when the caller only wants to read defaults.
TABNOT_root* TABNOT_ask_module_root() {
    const Tag part = CONTEXT_ask_work_part();
    if (part == NULL_TAG) return nullptr;
    if (part == g_lastPart)
        if (TABNOT_root* root = LiveRootOf(part, g_lastRoot)) return root;
    TABNOT_root* root = FindRoot(part);
    if (!root) {
        try {
            // The two scopes close in reverse order: the creation part is given back first, then
            // the transient mark is taken off. The mark thus covers the whole creation, including
            // one that ends in an exception.
            const TransientModScope mark(part);
            const OM::CreationPartScope inPart(part);
            root = TABNOT_rootFactory::object(part);
        } catch (...) {
            // The lines below use root without testing it, so they rely on this call leaving by an
            // exception.
            Error::RethrowStamped(__FILE__, __LINE__);
        }
    }
    // Both tags are stored together, and only once a root exists. The part alone would pair the
    // new part with the root of another.
    g_lastPart = part;
    g_lastRoot = root->GetTag();
    return root;
}

namespace Orvik {

// --- Creation and preferences ----------------------------------------------------------------

void TABNOT_root::init_object(Tag) {
    // The section defaults go in first, because InitTabularNotePreferencesForQJ8 at the end reads
    // them back and changes just the continuation fields.
    Table::Note::HeldSectionPrefs section;
    TABNOT_section_ask_customer_defaults(&section.record);
    set_section_prefs(&section.record);

    Table::Note::HeldCellPrefs cell;
    TABNOT_cell_ask_customer_defaults(&cell.record);
    ANN_GBL_lettering_t lettering;
    ANN_GBL_ask_lettering_preferences(&lettering);
    // The global lettering overrides these eight text fields of the customer defaults; the
    // record's other fields keep their customer values. The order matters, since filling in the
    // customer defaults later would undo it.
    cell.record.text_font = lettering.font;
    cell.record.text_height = lettering.char_size;
    cell.record.text_aspect_ratio = lettering.aspect_ratio;
    cell.record.text_angle = lettering.text_angle;
    cell.record.line_space_factor = lettering.line_space_factor;
    cell.record.char_space_factor = lettering.char_space_factor;
    cell.record.text_color = lettering.color;
    // The lettering counts densities one higher than the cells do: a lettering density of 3 is
    // stored as 2. implement_check_validity accepts stored values up to 4, which corresponds to a
    // lettering density of 5.
    cell.record.text_density = lettering.density - 1;
    set_cell_prefs(&cell.record);

    Table::Note::InitTabularNotePreferencesForQJ8(this);
}

// The record is overwritten as a whole, so it must not own a text on entry. On return it owns the
// continuation note, which is null when the stored string is empty.
void TABNOT_root::ask_section_prefs(TABNOT_section_prefs_t* prefs) const {
    *prefs = TABNOT_section_prefs_t{};
    prefs->header_location = header_location;
    prefs->max_height = max_height;
    prefs->overflow_direction = overflow_direction;
    prefs->overflow_spacing = overflow_spacing;
    prefs->attach_point = attach_point;
    prefs->use_double_width_border = use_double_width_border;
    prefs->border_width = border_width;
    prefs->display_continuation_note = m_displayContinuationNote;
    prefs->continuation_note = TextOrNull(m_continuationNoteString);
}

void TABNOT_root::set_section_prefs(const TABNOT_section_prefs_t* prefs) {
    // The reals are narrowed to float before they are checked, so the value tested against the
    // range is the very value that gets stored.
    const auto height = static_cast<float>(prefs->max_height);
    const auto spacing = static_cast<float>(prefs->overflow_spacing);
    const auto width = static_cast<float>(prefs->border_width);
    const auto display = static_cast<std::uint8_t>(prefs->display_continuation_note);
    // The display setting is checked at full width and not through its narrowed copy: 257 would
    // become 1 in eight bits and could pass as a valid value.
    const struct {
        const OM::AttributeId& id;
        double value;
    } ranged[] = {{max_heightAttId, height},
                  {overflow_spacingAttId, spacing},
                  {border_widthAttId, width},
                  {m_displayContinuationNoteAttId, double(prefs->display_continuation_note)}};
    for (const auto& [id, value] : ranged)
        if (!CheckAttributeValue(id, value)) ThrowAttributeOutOfRange(id);
    store_header_location(prefs->header_location);
    store_max_height(height);
    store_overflow_direction(static_cast<std::uint8_t>(prefs->overflow_direction));
    store_overflow_spacing(spacing);
    store_attach_point(static_cast<std::uint8_t>(prefs->attach_point));
    store_use_double_width_border(prefs->use_double_width_border);
    store_border_width(width);
    store_m_displayContinuationNote(display);
    store_m_continuationNoteString(TEXT_convert_to_utf8(prefs->continuation_note));
}

void TABNOT_root::ask_cell_prefs(TABNOT_cell_prefs_t* prefs) const {
    *prefs = TABNOT_cell_prefs_t{};
    Table::Note::AskCellLookFields(*this, prefs);
    // A stored array longer than a record holds (a damaged part) is cut, never copied past it.
    prefs->nm_fit_methods = std::min(static_cast<int>(fit_methods.size()), TABNOT_MAX_FIT_METHODS);
    // fit_methods is indexed by the count that was just cut to the record's capacity, so neither
    // the stored array nor the record's is overrun.
    for (int i = 0; i < prefs->nm_fit_methods; ++i)
        prefs->fit_methods[i] = fit_methods[static_cast<std::size_t>(i)];
    prefs->prefix = TextOrNull(prefix);
    prefs->suffix = TextOrNull(suffix);
    prefs->formula_suffix = TextOrNull(formula_suffix);
    prefs->url = TextOrNull(url);
    // The border fields have no stored counterpart in the root. They come from the part's display
    // settings at the moment of asking, so two calls may differ although the root has not changed.
    ask_cell_border_prefs(prefs);
}

// Without an owning part only border_location is set, and colour, font and width keep what the
// record held. ask_cell_prefs zeroes the record beforehand; another caller has to give them a
// value itself.
void TABNOT_root::ask_cell_border_prefs(TABNOT_cell_prefs_t* prefs) const {
    prefs->border_location = 0;
    if (const Tag part = GetOwningPart(); part != NULL_TAG) {
        const RM_display_data_t display = ES_ask_creation_display_data(part, kCellEntityType);
        prefs->border_color = display.color;
        prefs->border_font = display.font;
        prefs->border_width = display.width;
    }
}

// The record's border_color, border_font and border_width are not stored, since
// ask_cell_border_prefs takes them from the part. A record that is asked for, changed there and
// set again loses those changes.
void TABNOT_root::set_cell_prefs(const TABNOT_cell_prefs_t* prefs) {
    // The count is refused before the first store, so a bad one leaves the root as it was. It also
    // bounds the loop below, which reads that many entries from the record's fixed array.
    if (!Within(prefs->nm_fit_methods, 0, TABNOT_MAX_FIT_METHODS))
        ThrowAttributeOutOfRange(fit_methodsAttId);
    const auto numberFormat = static_cast<std::int16_t>(prefs->format);
    store_text_font(prefs->text_font);
    store_text_height(prefs->text_height);
    store_text_aspect_ratio(prefs->text_aspect_ratio);
    store_horiz_just(static_cast<std::uint8_t>(prefs->horiz_just));
    store_vert_just(static_cast<std::uint8_t>(prefs->vert_just));
    store_text_angle(prefs->text_angle);
    store_text_slant(prefs->text_slant);
    store_is_vertical(prefs->is_vertical);
    store_strikethru(prefs->strikethru);
    store_line_space_factor(prefs->line_space_factor);
    store_char_space_factor(prefs->char_space_factor);
    // The length is set before the elements, because they are stored by index. Setting it also
    // drops the surplus of a longer earlier list: going from three methods to one leaves one.
    set_length_fit_methods(prefs->nm_fit_methods);
    for (int i = 0; i < prefs->nm_fit_methods; ++i)
        store_fit_methods(i, static_cast<std::uint8_t>(prefs->fit_methods[i]));
    store_is_hidden(prefs->is_hidden);
    store_text_color(prefs->text_color);
    store_text_density(static_cast<std::uint8_t>(prefs->text_density));
    store_format(numberFormat);
    store_precision(static_cast<std::uint8_t>(prefs->precision));
    store_is_a_formula(prefs->is_a_formula);
    store_zero_display(prefs->zero_display);
    // Each triple holds colour, font and width in that order, the order in which
    // implement_check_validity tests them.
    store_bottom_line_cfw(
        {prefs->bottom_line_cfw[0], prefs->bottom_line_cfw[1], prefs->bottom_line_cfw[2]});
    store_right_line_cfw(
        {prefs->right_line_cfw[0], prefs->right_line_cfw[1], prefs->right_line_cfw[2]});
    store_url(TEXT_convert_to_utf8(prefs->url));
    store_prefix(TEXT_convert_to_utf8(prefs->prefix));
    store_suffix(TEXT_convert_to_utf8(prefs->suffix));
    store_formula_suffix(TEXT_convert_to_utf8(prefs->formula_suffix));
    store_m_protected(prefs->is_protected);
}

void TABNOT_root::GetTabularNotePrefs(Table::Note::TabularNotePreferences* prefs) const {
    prefs->lock_contents = m_lockTableContents;
    prefs->lock_format = m_lockTableFormat;
    prefs->locked_deleted_row_method = m_ldrMethod;
    prefs->automatic_update = m_automaticUpdate;
}

void TABNOT_root::SetTabularNotePrefs(const Table::Note::TabularNotePreferences* prefs) {
    SetLockTableContents(prefs->lock_contents);
    SetLockTableFormat(prefs->lock_format);
    if (!CheckAttributeValue(m_ldrMethodAttId, prefs->locked_deleted_row_method))
        ThrowAttributeOutOfRange(m_ldrMethodAttId);
    // Narrowing comes after the check. A method of 256 is thus judged as 256 and not as the 0 it
    // would become in eight bits.
    SetLdrMethod(static_cast<std::uint8_t>(prefs->locked_deleted_row_method));
    SetAutomaticUpdate(prefs->automatic_update);
}

// --- Plain accessors -------------------------------------------------------------------------

void TABNOT_root::set_nm_clipboard_cols(int count) { store_nm_clipboard_cols(count); }
int TABNOT_root::ask_nm_clipboard_cols() const { return nm_clipboard_cols; }
void* TABNOT_root::ask_nav() const { return nav; }
// The root just keeps the pointer: nothing here reads through it or frees it, so its lifetime is
// the caller's concern.
void TABNOT_root::set_nav(void* value) { store_nav(value); }
TABNOT_section* TABNOT_root::ask_current_section() const {
    return TABNOT_section::TaggedObjectFromTag(att_current_section());
}
// Null clears the remembered section, whereas an occurrence is ignored and leaves the earlier
// section in place.
void TABNOT_root::set_current_section(TABNOT_section* section) {
    if (section && OCC_is_occurrence(section->GetTag())) return;
    store_current_section(section ? section->GetTag() : NULL_TAG);
}

// --- The local clipboard ---------------------------------------------------------------------

void TABNOT_root::erase_local_clipboard() {
    // The clipboard objects are copies made for the clipboard, so they are deleted with it. The
    // members were entered as the caller's own tags, so just the references to them are dropped.
    for (Tag object : att_clipboard_objects())
        if (object != NULL_TAG) UPDATE_log_object_to_delete(object);
    assign_clipboard_objects({});
    set_length_clipboard_members(0);
    store_nm_clipboard_cols(0);
}

// Adds to what the clipboard already holds; to replace the contents, call erase_local_clipboard
// first. The column count is not touched here and has to be set through set_nm_clipboard_cols. A
// count of zero or less, or a null object array, returns before the members are looked at.
void TABNOT_root::copy_to_local_clipboard(int count, Tag* objects, int memberCount, Tag* members) {
    if (count <= 0 || !objects) return;
    // Spans the whole copy, so that a failure half-way does not leave some of the copies behind.
    const OM::RollbackScope rollback;
    const Tag part = GetOwningPart();
    std::vector<Tag> sources;
    sources.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Tag tag = objects[i];
        // A shadow row stands in for a row of the table, so the row behind it is copied in its
        // place. Each object still gives one entry in sources, in the same order, which keeps
        // count valid for the transfer.
        if (auto* row = dynamic_cast<TABNOT_row*>(TAG_ask_pointer_of_tag(tag)))
            if (TABNOT_row* header = row->ask_shadow_parent()) tag = header->GetTag();
        sources.push_back(tag);
    }
    // One transfer and one map serve all the sources. The parent test below needs this, as it
    // looks copies up backwards to learn which source they came from.
    OM::Bimap map;
    XFER_transfer_objects_directly(count, sources.data(), part, &map);

    std::vector<Tag> copies;
    for (Tag source : sources) {
        const Tag copyTag = OM_lookup_in_bimap(&map, source);
        copies.push_back(copyTag);
        OM::Object* copy = TAG_ask_pointer_of_tag(copyTag);
        if (auto* cell = dynamic_cast<TABNOT_cell*>(copy)) {
            // Merges are undone on the copy; the source cell and its merge set are left alone.
            if (cell->is_merge_parent()) cell->unmerge();
        } else if (auto* array = dynamic_cast<TABNOT_array*>(copy)) {
            UnmergeCellsOf(array);
        }
        if (auto* row = dynamic_cast<PLIST_row*>(copy)) {
            auto* from = dynamic_cast<PLIST_row*>(TAG_ask_pointer_of_tag(source));
            PLIST_row_transfer_symbols(from, row);
            // A parent left behind is no parent of the copy.
            const OM::Object* parent = row->ask_attached_parent();
            // The copy's parent is traced back to its source. If row B is copied without its
            // parent A, the parent of the new B leads back to A, which is not among the sources,
            // so the new B is detached. If both are copied, the link between the copies stays.
            if (parent && dynamic_cast<const PLIST_row*>(parent) &&
                std::find(sources.begin(), sources.end(),
                          OM_lookup_in_bimap_backwards(&map, parent->GetTag())) == sources.end())
                row->detach_from_parent();
            // The copy takes over the source's member tags themselves. The contains_member test
            // keeps a member that the copy already has from being entered twice.
            if (from)
                for (const Tag member : from->ask_members())
                    if (!row->contains_member(member)) row->add_member(member);
        }
        // What follows concerns columns that stand in a table; for other sources the loop goes on
        // to the next one.
        auto* column = dynamic_cast<TABNOT_col*>(TAG_ask_pointer_of_tag(source));
        TABNOT* table = column ? column->ask_tabnote() : nullptr;
        if (!table) continue;
        // The column's header cells go with it, one per header row in order. They are copied as
        // they stand and only the copies are unmerged: the user's header merges stay.
        std::vector<Tag> headerCells;
        for (int h = 0; h < table->ask_nm_header_rows(); ++h)
            if (TABNOT_cell* cell =
                    TABNOT_ask_cell_at_row_col(table->ask_ith_header_row(h), column))
                headerCells.push_back(cell->GetTag());
        if (headerCells.empty()) continue;
        // The header cells get a map of their own, so the clean-up at the end, which walks the
        // first map, does not see them.
        OM::Bimap headerMap;
        XFER_transfer_objects_directly(static_cast<int>(headerCells.size()), headerCells.data(),
                                       part, &headerMap);
        for (Tag cellTag : headerCells) {
            const Tag copyTag = OM_lookup_in_bimap(&headerMap, cellTag);
            auto* cell = TABNOT_cell::TaggedObjectFromTag(copyTag);
            if (cell->is_merge_parent()) cell->unmerge();
            // The cells follow directly after their column. With two header rows, a column adds
            // three entries: its own copy, then the cell of header row 0, then that of header row
            // 1.
            copies.push_back(copyTag);
        }
    }
    // Inserting at the current size appends, so the clipboard keeps the order built up in copies.
    for (Tag copy : copies)
        insert_clipboard_objects(static_cast<int>(clipboard_objects.size()), copy);
    // The pointer is tested in the loop condition, so a null members array adds nothing, even with
    // a positive memberCount.
    for (int i = 0; i < memberCount && members; ++i)
        insert_clipboard_members(static_cast<int>(att_clipboard_members().size()), members[i]);

    // What the transfer brought along beyond the copies it was asked for (other than the
    // contents of a copied row or column) does not belong on the clipboard.
    for (const auto& [source, copy] : map.Forward().Entries()) {
        if (std::find(sources.begin(), sources.end(), source) != sources.end()) continue;
        OM::Object* object = TAG_ask_pointer_of_tag(copy);
        if (object && OM::IsSubClass(object->GetClassId(), ANNOT_annotationClassId) &&
            !dynamic_cast<TABNOT_cell*>(object))
            UPDATE_log_object_to_delete(copy);
    }
}

// Each array has room for at least one tag, so an empty clipboard does not ask for zero bytes and
// the caller can free both arrays in the same way. Only tags are copied; the objects stay with the
// clipboard.
int TABNOT_root::read_from_local_clipboard(Tag** objects, int* memberCount, Tag** members) const {
    const auto& held = att_clipboard_objects();
    const int count = static_cast<int>(held.size());
    *objects = static_cast<Tag*>(SM_alloc(sizeof(Tag) * std::max<std::size_t>(held.size(), 1)));
    std::copy(held.begin(), held.end(), *objects);
    const auto& memberTags = att_clipboard_members();
    *memberCount = static_cast<int>(memberTags.size());
    *members =
        static_cast<Tag*>(SM_alloc(sizeof(Tag) * std::max<std::size_t>(memberTags.size(), 1)));
    std::copy(memberTags.begin(), memberTags.end(), *members);
    return count;
}

// --- Validity --------------------------------------------------------------------------------

void TABNOT_root::implement_check_validity() {
    // Only a fully loaded work part is checked. A failed test is reported and the next one still
    // runs, so one pass can give several messages.
    const Tag part = GetOwningPart();
    if (part == NULL_TAG || !PART_is_part_fully_loaded(part) || part != CONTEXT_ask_work_part())
        return;
    if (!Within(header_location, 0, 2))
        Report(this, "Header location(%d) out of valid range.", header_location);
    if (!Within(overflow_direction, 1, 5))
        Report(this, "Overflow direction(%d) out of valid range.", overflow_direction);
    if (!Within(attach_point, 1, 4))
        Report(this, "Attach point(%d) out of valid range.", attach_point);
    // Whether a font number is valid depends on the part's own font table, so there is no fixed
    // range to compare it with.
    if (!ZTFONT_is_font(text_font, ZTFONT_ask_fte_tag_of_part(part)))
        Report(this, "Text font(%u) outside of valid range.", static_cast<unsigned>(text_font));
    // The reals are shown in the messages' integer form.
    if (text_height <= 0)
        Report(this, "Text height(%d) must be greater than zero.", static_cast<int>(text_height));
    if (text_aspect_ratio <= 0)
        Report(this, "Text aspect ratio(%d) must be greater than zero.",
               static_cast<int>(text_aspect_ratio));
    if (!Within(horiz_just, 1, 3))
        Report(this, "Horizontal justification(%d) out of valid range.", horiz_just);
    if (!Within(vert_just, 1, 3))
        Report(this, "Vertical justification(%d) out of valid range.", vert_just);
    if (line_space_factor < 0)
        Report(this, "Line space factor(%d) must be greater than or equal to zero.",
               static_cast<int>(line_space_factor));
    if (char_space_factor < 0)
        Report(this, "Character space factor(%d) must be greater than zero.",
               static_cast<int>(char_space_factor));
    for (std::uint8_t method : fit_methods)
        if (method > TABNOT_MAX_FIT_METHODS)
            Report(this, "Fit methods(%d) outside of valid range.", method);
    if (text_color > kMaxColor) Report(this, "Text color(%d) out of valid range.", text_color);
    if (text_density > 4) Report(this, "Text density(%d) out of valid range.", text_density);
    if (!Within(format, 1, 24)) Report(this, "Format(%d) out of valid range.", format);
    if (!Within(zero_display, 0, 2))
        Report(this, "Zero display(%d) out of valid range.", zero_display);

    // Both lines go through the same three tests, and the table supplies the names for the
    // messages. A triple of -1, 8 and 3 passes, being at the edge of each range; a colour of 218
    // is reported.
    const struct {
        const std::array<std::int32_t, 3>& cfw;
        const char* name;
        const char* line;
    } lines[] = {{bottom_line_cfw, "bottom_line_cfw", "Bottom line"},
                 {right_line_cfw, "right_line_cfw", "Right line"}};
    char message[128];
    for (const auto& [cfw, name, line] : lines) {
        if (!Within(cfw[0], -1, kMaxColor)) {
            std::snprintf(message, sizeof message, "%s color outside of valid range.", line);
            OM_check_message_with_severity(this, 5, message);
            // The numbers go to the system log as unsigned values, so a colour of -2 appears there
            // as 4294967294.
            std::snprintf(message, sizeof message, "%s[0]: %u\nRM_max_color: %u\n", name,
                          static_cast<unsigned>(cfw[0]), static_cast<unsigned>(kMaxColor));
            SYSLOG_write(message);
        }
        if (!Within(cfw[1], -1, 8)) {
            std::snprintf(message, sizeof message, "%s font outside of valid range.", line);
            OM_check_message_with_severity(this, 5, message);
            std::snprintf(message, sizeof message, "%s[1]: %u\n", name,
                          static_cast<unsigned>(cfw[1]));
            SYSLOG_write(message);
        }
        if (!Within(cfw[2], -1, 3)) {
            std::snprintf(message, sizeof message, "%s width outside of valid range.", line);
            OM_check_message_with_severity(this, 5, message);
        }
    }
    // Rows and columns both pass as TABNOT_array. A tag that no longer leads to an object is
    // skipped and not reported.
    for (Tag tag : att_clipboard_objects()) {
        const OM::Object* object = TAG_ask_pointer_of_tag(tag);
        if (object && !dynamic_cast<const TABNOT_array*>(object) &&
            !dynamic_cast<const TABNOT_cell*>(object))
            Report(this, "Clipboard objects(%d) must be TABNOT row, column, or cell.",
                   static_cast<int>(ClassNumber(object)));
    }
    for (Tag tag : att_clipboard_members()) {
        const OM::Object* object = TAG_ask_pointer_of_tag(tag);
        // A member is reported only when its class is not on the list and its subtype is not 0. An
        // object of another class with subtype 0 passes.
        if (object && !IsMemberClass(object) && RM_ask_type_and_subtype(object).subtype != 0)
            Report(this, "Clipboard members class type(%d) is not valid.",
                   static_cast<int>(ClassNumber(object)));
    }
}

// --- Session root and general node -----------------------------------------------------------

bool TABNOT_session_root::DeleteSelectedTableElements(Tag tag) {
    return TABNOT_delete_selected_table_elements(tag);
}

bool TABNOT_session_root::IsAdoptableByQuellmind(Tag tag) {
    if (tag == NULL_TAG) return false;
    const auto* section = dynamic_cast<const TABNOT_section*>(TAG_ask_pointer_of_tag(tag));
    const TABNOT* table = section ? section->ask_tabnote() : nullptr;
    // The class must match exactly: a table of a class derived from TABNOT is refused, which a
    // subclass test would let through.
    return OM::IsExactClass(table, TABNOTClassId);
}

void* TABNOT_general_node::ask_data() const { return data; }
void TABNOT_general_node::set_data(void* value) { store_data(value); }

}  // namespace Orvik

namespace Orvik::Table::Note {

void SetTabularNotePrefs(const TabularNotePreferences* prefs) {
    if (TABNOT_root* root = TABNOT_ask_module_root()) root->SetTabularNotePrefs(prefs);
}

// The record is zeroed before the root is asked for, so it has defined values even if there is no
// root. Like the setter, this may create the root.
void AskTabularNotePrefs(TabularNotePreferences* prefs) {
    *prefs = TabularNotePreferences{};
    if (TABNOT_root* root = TABNOT_ask_module_root()) root->GetTabularNotePrefs(prefs);
}

void InitTabularNotePreferencesForQJ8(TABNOT_root* root) {
    if (!root) return;
    TabularNotePreferences tabular;
    AskTabularNoteCustomerDefaults(&tabular);
    root->SetTabularNotePrefs(&tabular);
    HeldSectionPrefs section;
    // The stored section preferences are read back first, because set_section_prefs stores a whole
    // record. Starting from an empty one would wipe the heights, spacings and borders set earlier.
    root->ask_section_prefs(&section.record);
    section.record.display_continuation_note =
        PMAN_ask_int("Drafting_tabnoteSectionDisplayContinuationNote");
    TEXT_free(section.record.continuation_note);
    // Cleared at once, so that the record does not still point to the freed text should fetching
    // the new note fail.
    section.record.continuation_note = nullptr;
    const std::string note = PMAN_ask_string("Drafting_tabnoteSectionContinuationNote");
    section.record.continuation_note = TEXT_create(note.c_str());
    root->set_section_prefs(&section.record);
}

}  // namespace Orvik::Table::Note
