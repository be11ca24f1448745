/*
 * Finds the parts list the work part should use and makes one when there is none. Lookups prefer a
 * list off layer 0; PLIST_get_plist and PlistGetPlistTags then fall back to the legacy list and at
 * last to a new one on layer 0. Creating a default list and converting a legacy one both first try
 * the template part named by a customer default, which PlistGetDefaultPlist loads, checks for
 * units and copies; failing that, they build a generic list or copy the legacy one. The default's
 * name and the layer-0 switch are kept in Cache() until the session reset.
 */
#include "table/no/ind/plist_lookup.hpp"
#include "table/no/ind/session_reset.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "dromick/ztmgr.hpp"
#include "grelwin/part_navigator.hpp"
#include "hostrel/entity.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "hostrel/update.hpp"
#include "hostrel/wcs.hpp"
#include "hostrel/xfer.hpp"
#include "lusmere/pman.hpp"
#include "molvane/drawing.hpp"
#include "molvane/view_dependency.hpp"
#include "oskaline/rtenv.hpp"
#include "peldrin/occurrence.hpp"
#include "quimble/defaults.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/plist_cell.hpp"
#include "table/no/ind/plist_merge.hpp"
#include "table/no/ind/plist_module.hpp"
#include "table/no/ind/plist_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "table/no/ind/tabnot_template.hpp"
#include "table/no/ind/tabnot_update.hpp"
#include "table/no/ind/tabnot_view_independence.hpp"
#include "tressik/work_view.hpp"
#include "zentrak/env.hpp"
#include "zentrak/error.hpp"
#include "zentrak/memory.hpp"
#include "zentrak/session.hpp"

namespace {

using namespace Orvik;

constexpr int kTableType = 165;
constexpr int kPlistSubtype = 11;
constexpr int kBroughtAlongTypes[] = {60, 62};
constexpr int kNoteCode = 0;
constexpr int kLockedDeletedOrdinary = 4;

constexpr const char* kCannotOpen =
    "Part named %s defined by Default Parts List Name customer default cannot be opened";
constexpr const char* kOtherUnits =
    "Part named %s defined by Default Parts List Name customer default has different units than "
    "the work part";
constexpr const char* kInvalidPdmName =
    "Part named %s defined by Default Parts List Name customer default is an invalid Corvale "
    "Integration name";
constexpr const char* kPdmNotFound =
    "QJ/Manager named %s defined by Default Parts List Name customer default not found";

// Read once per session; the session reset forgets them.
struct Cached {
    std::optional<std::string> defaultName;
    std::optional<bool> ignoreLayer0;
};
Cached& Cache() {
    static Cached cached;
    return cached;
}
// The variable exists for its initialiser, which registers the reset when the program is loaded.
[[maybe_unused]] const bool registered =
    Orvik::Table::AddLibrarySessionReset([] { Cache() = Cached{}; });

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsOnLayerZero(const PLIST* plist) { return RM_ask_display_data(plist).layer == 0; }

// Calls take(plist) for the parts lists of the part (type 165, subtype 11), in the host's order,
// until it answers true; answers that list or null.
template <class Take>
PLIST* FindPlistOf(Tag part, Take take) {
    for (const Tag tag : RM_ask_entities_of_type(part, kTableType, kPlistSubtype))
        if (auto* plist = dynamic_cast<PLIST*>(TAG_ask_pointer_of_tag(tag)); plist && take(plist))
            return plist;
    return nullptr;
}

std::vector<PLIST*> PlistsOf(Tag part) {
    std::vector<PLIST*> found;
    FindPlistOf(part, [&](PLIST* plist) {
        found.push_back(plist);
        return false;
    });
    return found;
}

PLIST* NewVisiblePlist(Tag owner) {
    const OM::CreationPartScope scope(CONTEXT_ask_work_part());
    return PLISTFactory::object(owner, {0, 0, 0}, nullptr, NULL_TAG, false, false, false);
}

// A layer-0 parts list for a part that has none.
PLIST* MakeLayerZeroPlist(Tag workPart) {
    const OM::RollbackScope rollback;
    PLIST* plist = NewVisiblePlist(workPart);
    Table::PartsList::HeldPrefs prefs;
    plist->ask_prefs(&prefs.record);
    prefs.record.auto_update = false;
    prefs.record.sort_on_update = true;
    prefs.record.ldr_method = kLockedDeletedOrdinary;
    plist->set_prefs(&prefs.record);
    // The list starts as an ordinary one; this move is what makes PLIST_get_single_plist pass over
    // it when it looks for a visible list.
    PLIST_move_to_layer_zero(plist);
    TABNOT_log_for_edit_operation(plist);
    UPDATE_do_update();
    return plist;
}

// The units suffix of the second try; none for units that have no template of their own.
std::optional<std::string> UnitsSuffix(Tag owner) {
    const OM::Object* object = TAG_ask_pointer_of_tag(owner);
    // The owner may be a part or an object inside one; a tag without an object falls back to the
    // work part.
    const Tag part = !object                                    ? CONTEXT_ask_work_part()
                     : object->GetClassId() == PART_partClassId ? owner
                                                                : object->GetOwningPart();
    if (part == NULL_TAG) return std::nullopt;
    switch (PART_ask_units(part)) {
        case PART_UNITS_INCH: return "_english";
        case PART_UNITS_MM: return "_metric";
        default: return std::nullopt;
    }
}

// The second name outside the PDM manager: the suffix before a trailing ".prt", else appended.
std::string WithSuffix(const std::string& name, const std::string& suffix) {
    // At least five characters, so that a bare ".prt" is not split into an empty name. "plist.PRT"
    // with "_metric" gives "plist_metric.PRT": the test ignores case, and the ending is kept as
    // written.
    if (name.size() >= 5 && Lower(name.substr(name.size() - 4)) == ".prt")
        return name.substr(0, name.size() - 4) + suffix + name.substr(name.size() - 4);
    return name + suffix;
}

// The second name under the PDM manager: "@db/item/rev" becomes "@db/item<suffix>/rev"; a name
// of another form, or without a "/" after "@db/", gives none.
std::optional<std::string> WithPdmSuffix(const std::string& name, const std::string& suffix) {
    constexpr std::size_t kPrefix = 4;
    if (name.size() < 5 || Lower(name.substr(0, kPrefix)) != "@db/") return std::nullopt;
    // The search starts behind "@db/", whose own slash would otherwise match. For "@DB/100/A" it
    // stops at index 7, and "_metric" gives "@DB/100_metric/A".
    const std::size_t cut = name.find('/', kPrefix);
    if (cut == std::string::npos) return std::nullopt;
    return name.substr(0, cut) + suffix + name.substr(cut);
}

// One try under the PDM manager: the decoded name, loaded; 0 with a note when it cannot be.
Tag LoadManaged(const std::string& name, bool* loaded) {
    const Memory::SmBlock<char> decoded(ZTMGR_decode_cli_part_file(name.c_str()));
    const std::string decodedName = decoded ? decoded.get() : "";
    const bool decodedAny = decoded.get() != nullptr;
    if (!decodedAny || !ZTMGR_is_ztmanager_part_spec(decodedName.c_str())) {
        ERROR_note(__FILE__, __LINE__, kNoteCode, kInvalidPdmName, name.c_str());
        return NULL_TAG;
    }
    // A name that comes back unchanged from decoding is taken as not found.
    if (decodedName == name) {
        ERROR_note(__FILE__, __LINE__, kNoteCode, kPdmNotFound, name.c_str());
        return NULL_TAG;
    }
    return TABNOT_load_table_part(decodedName.c_str(), loaded);
}

// The default template part by the tries of the name; 0 when none loaded.
Tag LoadDefaultTemplate(const std::string& name, Tag owner, bool* loaded) {
    const bool managed = RTENV_ask_ztmanager_active();
    // The name is tried as given first, so a template without a units suffix wins over one with
    // it. Under the manager a failed first try may leave its note even when the second succeeds.
    Tag part = managed ? LoadManaged(name, loaded) : TABNOT_load_table_part(name.c_str(), loaded);
    if (part != NULL_TAG) return part;
    const std::optional<std::string> suffix = UnitsSuffix(owner);
    if (!suffix) return NULL_TAG;
    if (!managed) return TABNOT_load_table_part(WithSuffix(name, *suffix).c_str(), loaded);
    const std::optional<std::string> second = WithPdmSuffix(name, *suffix);
    return second ? LoadManaged(*second, loaded) : NULL_TAG;
}

// Unloads the template part on every path, when this call loaded it: a part the user had open
// stays open.
class UnloadIfLoaded {
public:
    UnloadIfLoaded(Tag part, bool loaded) : m_part(part), m_loaded(loaded) {}
    ~UnloadIfLoaded() {
        // The tag is looked up again first, since the part may already be gone by the time the
        // guard ends.
        if (m_loaded && TAG_ask_pointer_of_tag(m_part)) PART_unload(m_part, false, 1);
    }
    UnloadIfLoaded(const UnloadIfLoaded&) = delete;
    UnloadIfLoaded& operator=(const UnloadIfLoaded&) = delete;

private:
    Tag m_part;
    bool m_loaded;
};

void TakeWorkMatrix(PLIST* plist) {
    const Tag wcs = ES_find_wcs_in_part(CONTEXT_ask_work_part());
    if (wcs == NULL_TAG) return;
    const Tag matrix = ES_ask_matrix_tag_of_entity(wcs);
    plist->set_matrix_tag(matrix);
    if (TABNOT_section* first = plist->ask_first_section()) first->set_matrix_tag(matrix);
}

bool IsTruthWord(const char* value) {
    // The match is exact and case-sensitive; a spelling outside this list, such as "TRUE", counts
    // as not set.
    for (const char* word : {"1", "On", "ON", "true", "True", "Yes", "yes"})
        if (std::string(value) == word) return true;
    return false;
}

// The layer-0 copy of the conversion: one section, in the work view, on the work layer.
PLIST* CopyLayerZeroPlist(PLIST* legacy) {
    // The map links transferred objects to their copies. It is used twice: here to find the new
    // list, and at the end to find what came along with it.
    OM::Bimap map;
    const Tag source = legacy->GetTag();
    XFER_transfer_objects_directly(1, &source, legacy->GetOwningPart(), &map);
    PLIST* copy = PLIST::TaggedObjectFromTag(OM_lookup_in_bimap(&map, source));
    TABNOT_section* first = copy->ask_first_section();
    // The loop relies on remove_section taking the extra section out of the chain, so that
    // ask_next then sees the one behind it; the deletion itself is only logged.
    while (first && first->ask_next()) {
        TABNOT_section* extra = first->ask_next();
        copy->remove_section(extra);
        UPDATE_log_object_to_delete(extra->GetTag());
    }
    TakeWorkMatrix(copy);
    ES_layer_move_entity(copy->GetTag(), LAYER_ask_global_work());
    PN_notify_object_created(copy->GetTag());
    Table::MakeViewIndependent(copy->GetTag());
    if (const Tag workView = DSS_VIEW_ask_work_view(); first && workView != NULL_TAG) {
        if (const Tag view = ES_VDG_ask_first_view(first->GetTag()); view != NULL_TAG)
            first->move_view_dependency(view, workView);
        else
            first->make_dependent_in_view(workView);
    }
    for (const auto& [from, to] : map.Forward().Entries()) {
        if (from == source) continue;
        const int type = RM_ask_type_and_subtype(TAG_ask_pointer_of_tag(to)).type;
        if (type == kBroughtAlongTypes[0] || type == kBroughtAlongTypes[1])
            UPDATE_log_entity_to_delete(to);
    }
    return copy;
}

// The copy's rows become rows of the members of the source's rows.
void CarryRows(const PLIST* legacy, PLIST* copy) {
    for (const Tag member : legacy->ask_selected_members()) copy->add_member(member);
    // Rows are fetched after the selected members went in, so rows that step creates are seen.
    // They are paired by position, and surplus rows on either side are left alone.
    const std::vector<PLIST_row*> from = legacy->ask_plist_rows();
    const std::vector<PLIST_row*> to = copy->ask_plist_rows();
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
        to[i]->SetManual(false);
        for (const Tag member : from[i]->ask_members()) to[i]->add_member(member);
        // Cells are paired by column position up to the shorter row; the attribute references are
        // copied, and the cell texts are not set here.
        for (int c = 0; c < from[i]->ask_nm_cells() && c < to[i]->ask_nm_cells(); ++c) {
            const TABNOT_cell* fromCell = from[i]->ask_ith_cell(c);
            TABNOT_cell* toCell = to[i]->ask_ith_cell(c);
            if (fromCell && toCell) toCell->CopyAttributeRMReferences(fromCell);
        }
    }
}

}  // namespace

// The search runs in the work part whatever part is passed; the argument serves only as owner of a
// new list. Null comes back without a work part, or when nothing visible exists and create is
// false.
PLIST* PLIST_get_single_plist(Tag part, bool create) {
    const Tag workPart = CONTEXT_ask_work_part();
    if (workPart == NULL_TAG) return nullptr;
    // Asked on every group parent's update: the first visible one, without a list of them all.
    if (PLIST* visible = FindPlistOf(workPart, [](PLIST* plist) { return !IsOnLayerZero(plist); }))
        return visible;
    if (!create) return nullptr;
    if (PLIST_ask_legacy_plist(workPart)) return PLIST_create_from_legacy_format();
    return NewVisiblePlist(part);
}

// Visible list first, then the legacy one unconverted, then a new list on layer 0, so null means
// that there is no work part.
PLIST* PLIST_get_plist() {
    const Tag workPart = CONTEXT_ask_work_part();
    if (workPart == NULL_TAG) return nullptr;
    if (PLIST* visible = PLIST_get_single_plist(workPart, false)) return visible;
    if (PLIST* legacy = PLIST_ask_legacy_plist(workPart)) return legacy;
    return MakeLayerZeroPlist(workPart);
}

std::string PLIST_ask_default_plist_name() {
    // The optional tells an unread default from one that was read as empty, so an empty name is
    // not asked for again. Whether the manager is active decides which default is read, and that
    // is settled when the value is first cached.
    std::optional<std::string>& name = Cache().defaultName;
    if (!name) {
        std::string value;
        cdUIgetDefault(RTENV_ask_ztmanager_active() ? "Drafting_plistVOLQDefaultPartsListName"
                                                    : "Drafting_plistQJDefaultPartsListName",
                       CDUI_STRING, 0, &value);
        name = value;
    }
    return *name;
}

bool PLIST_should_ignore_layer0_plist() {
    std::optional<bool>& ignore = Cache().ignoreLayer0;
    if (!ignore) {
        const char* value = ENV_translate_variable("KVEL_IGNORE_INTERNAL_PLIST");
        const bool set = value && IsTruthWord(value);
        const bool managed = RTENV_ask_ztmanager_active();
        if (set && managed)
            ERROR_note(__FILE__, __LINE__, kNoteCode, "%s",
                       "KVEL_IGNORE_INTERNAL_PLIST variable disabled when QJ is connected to "
                       "Corvale");
        // Under the manager the answer is true with or without the variable; outside it the
        // variable decides.
        ignore = managed || set;
    }
    return *ignore;
}

PLIST* PLIST_create_default(Tag owner, const Math::Point3& origin) {
    // A template list wins; null covers no name, a failed load and mismatched units alike, and
    // then a generic list is made.
    if (PLIST* plist = Table::PartsList::PlistGetDefaultPlist(owner, origin)) return plist;
    const OM::CreationPartScope scope(CONTEXT_ask_work_part());
    return PLISTFactory::generic(owner, origin, nullptr);
}

PLIST* PLIST_create_from_template(Tag templatePart, Tag owner, const PLIST_prefs_s*,
                                  const Math::Point3& origin, bool anyLayer) {
    const OM::RollbackScope rollback;
    auto* plist = static_cast<PLIST*>(TABNOT_copy_object_from_template_part(
        templatePart, owner, kTableType, kPlistSubtype, anyLayer, PLISTClassId));
    if (!plist) return nullptr;
    if (TABNOT_section* first = plist->ask_first_section()) first->set_origin(origin);
    TakeWorkMatrix(plist);
    ES_layer_move_entity(plist->GetTag(), LAYER_ask_global_work());
    // The template's rows are its own: the new parts list builds its rows from its members.
    while (plist->ask_nm_rows() > 0) {
        // Rows go from the last to the first, and a row leaves its section and the table before
        // its deletion is logged. The loop relies on remove_row lowering the count.
        TABNOT_row* row = plist->ask_ith_row(plist->ask_nm_rows() - 1);
        if (TABNOT_section* section = row->ask_section()) section->remove_row(row);
        plist->remove_row(row);
        UPDATE_log_object_to_delete(row->GetTag());
    }
    Tag configuration = NULL_TAG;
    bool masterModel = false;
    bool topLevelOnly = false;
    bool leavesOnly = false;
    // The template's settings are read back so that the master-model flag can be replaced alone;
    // the others return unchanged.
    plist->ask_traversal_settings(&configuration, &masterModel, &topLevelOnly, &leavesOnly);
    plist->set_traversal_settings(configuration, Table::PartsList::DecideMasterModel(owner),
                                  topLevelOnly, leavesOnly);
    // Fired last, when listeners can see the finished list with its origin, layer and settings.
    PLIST_fire_callback_reason(PLIST_post_create_reason, plist);
    return plist;
}

PLIST* PLIST_create_from_legacy_format() {
    PLIST* legacy = PLIST_ask_legacy_plist(CONTEXT_ask_work_part());
    if (!legacy) return nullptr;
    if (PLIST* made = Table::PartsList::PlistGetDefaultPlist(legacy->GetTag(), {0, 0, 0})) {
        // No creation callback here: PLIST_create_from_template has already fired it for this
        // list.
        PLIST_merge(legacy, made);
        return made;
    }
    const OM::RollbackScope rollback;
    PLIST* copy = CopyLayerZeroPlist(legacy);
    CarryRows(legacy, copy);
    if (copy->ask_nm_cols() == 0) copy->add_generic_columns();
    UPDATE_do_update();
    PLIST_fire_callback_reason(PLIST_post_create_reason, copy);
    return copy;
}

namespace Orvik::Table::PartsList {

// Without a work part the answer is null and a count of 0; otherwise the array holds at least one
// tag, since an empty search is filled with the legacy list or a new layer-0 one. The caller owns
// the array, which comes from SM_alloc.
Tag* PlistGetPlistTags(int* count) {
    *count = 0;
    const Tag workPart = CONTEXT_ask_work_part();
    if (workPart == NULL_TAG) return nullptr;
    std::vector<Tag> tags;
    for (const Tag tag : RM_ask_entities_of_type(workPart, kTableType, -1)) {
        OM::Object* object = TAG_ask_pointer_of_tag(tag);
        // Objects of a class derived from PLIST fail this exact test and are left out; the
        // static_cast behind it relies on the test.
        if (OM::IsExactClass(object, PLISTClassId) && !IsOnLayerZero(static_cast<PLIST*>(object)))
            tags.push_back(tag);
    }
    if (tags.empty()) {
        PLIST* legacy = PLIST_ask_legacy_plist(workPart);
        tags.push_back((legacy ? legacy : MakeLayerZeroPlist(workPart))->GetTag());
    }
    auto* array = static_cast<Tag*>(SM_alloc(tags.size() * sizeof(Tag)));
    std::copy(tags.begin(), tags.end(), array);
    *count = static_cast<int>(tags.size());
    return array;
}

// Adds to the set without clearing it. A list qualifies when it is no occurrence, lies off layer 0
// and its first section is on a drawing.
void GetPlistsInContext(std::unordered_set<Tag>& plists) {
    const Tag workPart = CONTEXT_ask_work_part();
    if (workPart == NULL_TAG) return;
    for (PLIST* plist : PlistsOf(workPart)) {
        if (OCC_is_occurrence(plist->GetTag()) || IsOnLayerZero(plist)) continue;
        const TABNOT_section* first = plist->ask_first_section();
        if (first && DWG_ask_drawing_of_object(first->GetTag()) != NULL_TAG)
            plists.insert(plist->GetTag());
    }
}

PLIST* PlistGetDefaultPlist(Tag owner, const Math::Point3& origin) {
    const std::string name = PLIST_ask_default_plist_name();
    // These names mean that no template is wanted, so null comes back without a note.
    if (name.empty() || name == "generic" || name == "GENERIC") return nullptr;
    bool loaded = false;
    const Tag part = LoadDefaultTemplate(name, owner, &loaded);
    if (part == NULL_TAG) {
        ERROR_note(__FILE__, __LINE__, kNoteCode, kCannotOpen, name.c_str());
        return nullptr;
    }
    // Set up before the units check, so that early return unloads the part too; on the normal path
    // the unload comes after the copy has been made.
    const UnloadIfLoaded unload(part, loaded);
    const Tag workPart = CONTEXT_ask_work_part();
    if (workPart == NULL_TAG || PART_ask_units(part) != PART_ask_units(workPart)) {
        ERROR_note(__FILE__, __LINE__, kNoteCode, kOtherUnits, name.c_str());
        return nullptr;
    }
    return PLIST_create_from_template(part, owner, nullptr, origin, false);
}

}  // namespace Orvik::Table::PartsList
