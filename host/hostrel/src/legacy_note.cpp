// The old drafting note as a stored entity of its part: its data are attributes, so part files,
// undo and rollback carry them; its box records are counted through its record-type handler.
#include "hostrel/legacy_note.hpp"

#include <array>
#include <cstddef>

#include "hostrel/entity_type.hpp"
#include "hostrel/record.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/om.hpp"

#pragma GCC diagnostic push
// Attribute positions are member offsets in this single-inheritance class.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

constinit OM::ClassId RM_legacy_noteClassId = 0;

namespace {

class RM_legacy_note : public RM_displayable_entity {
public:
    static OM::AttributeId originAttId, noteMatrixAttId, alignmentAttId, hasSizesAttId, sizesAttId,
        fontAttId, lineSpaceAttId, gapFactorAttId, boxAttId;
    RM_legacy_note(int value, void* pointer) : RM_displayable_entity(value, pointer) {}

    std::array<double, 3> m_origin{};
    RM_matrix_values_t m_matrix = RM_identity_matrix;
    std::int32_t m_alignment = 1;
    bool m_hasSizes = false;
    std::array<double, 3> m_sizes{};
    std::int32_t m_font = 1;
    double m_lineSpace = 1.0;
    double m_gapFactor = 1.0;
    // Kept as one flat list so that it can be a single variable-length attribute: eight values are
    // two boxes, the second at 4 to 7.
    std::vector<double> m_box;  // four values per corner pair
};

constinit OM::AttributeId RM_legacy_note::originAttId{}, RM_legacy_note::noteMatrixAttId{},
    RM_legacy_note::alignmentAttId{}, RM_legacy_note::hasSizesAttId{}, RM_legacy_note::sizesAttId{},
    RM_legacy_note::fontAttId{}, RM_legacy_note::lineSpaceAttId{}, RM_legacy_note::gapFactorAttId{},
    RM_legacy_note::boxAttId{};

}  // namespace

OM::ClassRegistrant* RM_legacy_note_register() {
    using OM::HostAttribute;
    using OM::TypeWord;
    using N = RM_legacy_note;
    // The entries take the address of the class id, not its value, so the table can be built
    // before an id has been assigned.
    OM::ClassId* const c = &RM_legacy_noteClassId;
    // Static, because the pointer handed over at the end must outlive this call. Each type word
    // has to match its member in element type and count, such as three reals for the three doubles
    // of m_origin, since members are reached by offset. The box is the one entry of variable
    // length.
    static const std::array table{
        HostAttribute(c, &N::originAttId, "origin", 1, offsetof(N, m_origin),
                      TypeWord(OM::TYPE_REAL8, 3)),
        HostAttribute(c, &N::noteMatrixAttId, "note_matrix", 2, offsetof(N, m_matrix),
                      TypeWord(OM::TYPE_REAL8, 9)),
        HostAttribute(c, &N::alignmentAttId, "alignment_position", 3, offsetof(N, m_alignment),
                      TypeWord(OM::TYPE_INT32)),
        HostAttribute(c, &N::hasSizesAttId, "has_text_sizes", 4, offsetof(N, m_hasSizes),
                      TypeWord(OM::TYPE_LOGICAL)),
        HostAttribute(c, &N::sizesAttId, "text_sizes", 5, offsetof(N, m_sizes),
                      TypeWord(OM::TYPE_REAL8, 3)),
        HostAttribute(c, &N::fontAttId, "font", 6, offsetof(N, m_font), TypeWord(OM::TYPE_INT32)),
        HostAttribute(c, &N::lineSpaceAttId, "line_space", 7, offsetof(N, m_lineSpace),
                      TypeWord(OM::TYPE_REAL8)),
        HostAttribute(c, &N::gapFactorAttId, "gap_factor", 8, offsetof(N, m_gapFactor),
                      TypeWord(OM::TYPE_REAL8)),
        HostAttribute(c, &N::boxAttId, "box", 9, offsetof(N, m_box),
                      TypeWord(OM::TYPE_REAL8, OM::COUNT_VARIABLE), OM::STORAGE_VARIABLE),
    };
    return OM::RegisterHostClass<RM_legacy_note>(
        "Orvik::RM_legacy_note", RM_legacy_noteClassId, 1000, "Orvik::RM_displayable_entity",
        "Orvik::RM_NOTE", static_cast<std::uint32_t>(table.size()), table.data());
}

namespace {

// Gives null both for a tag without an object and for an object of another class, so callers need
// one test only.
const RM_legacy_note* Find(Tag note) {
    return dynamic_cast<const RM_legacy_note*>(TAG_ask_pointer_of_tag(note));
}

// Integer division drops an incomplete group: 8 values count as 2 boxes, and 9 also as 2. Anything
// but a note counts as 0.
int BoxCount(Tag note) {
    const RM_legacy_note* found = Find(note);
    return found ? static_cast<int>(found->m_box.size() / 4) : 0;
}

void RemoveLastBox(Tag note) {
    auto* found = const_cast<RM_legacy_note*>(Find(note));
    // With fewer than four values there is no whole box to take, and the new length below would be
    // negative.
    if (!found || found->m_box.size() < 4) return;
    // Shortened through the store under the attribute id, not by resizing the vector directly, so
    // that undo carries the change like that of any other attribute; eight values become four.
    OM::Store::VlaLength(found, RM_legacy_note::boxAttId, found->m_box,
                         static_cast<int>(found->m_box.size()) - 4);
}

}  // namespace

void RM_legacy_note_declare_types() {
    RM_set_host_type_class_mapping(RM_LEGACY_NOTE_TYPE, RM_LEGACY_NOTE_SUBTYPE,
                                   RM_legacy_noteClassId);
    // Record code works on a note's boxes through these two functions: one counts, the other
    // removes from the end, so the indices of the remaining boxes do not shift.
    RM_register_record_type_handler(RM_RECORD_NOTE_BOX, {&BoxCount, &RemoveLastBox});
}

}  // namespace Orvik

#pragma GCC diagnostic pop

using Orvik::RM_legacy_note;

Tag RM_create_legacy_note_for_test(const RM_legacy_note_t& note) {
    const Tag tag = OM_create_object(Orvik::RM_legacy_noteClassId);
    auto* live = static_cast<RM_legacy_note*>(TAG_ask_pointer_of_tag(tag));
    using Orvik::OM::Store;
    Store::Value(live, RM_legacy_note::originAttId, live->m_origin,
                 {note.origin[0], note.origin[1], note.origin[2]});
    Store::Value(live, RM_legacy_note::noteMatrixAttId, live->m_matrix, note.matrix);
    Store::Value(live, RM_legacy_note::alignmentAttId, live->m_alignment,
                 std::int32_t{note.alignment_position});
    Store::Value(live, RM_legacy_note::hasSizesAttId, live->m_hasSizes, note.has_text_sizes);
    Store::Value(live, RM_legacy_note::sizesAttId, live->m_sizes,
                 {note.text_sizes[0], note.text_sizes[1], note.text_sizes[2]});
    Store::Value(live, RM_legacy_note::fontAttId, live->m_font, std::int32_t{note.font});
    Store::Value(live, RM_legacy_note::lineSpaceAttId, live->m_lineSpace, note.line_space);
    Store::Value(live, RM_legacy_note::gapFactorAttId, live->m_gapFactor, note.gap_factor);
    std::vector<double> box;
    // At most two boxes are taken over: of three given, the first two yield eight values and the
    // third is dropped.
    for (std::size_t i = 0; i < note.box.size() && i < 2; ++i)
        box.insert(box.end(), note.box[i].begin(), note.box[i].end());
    Store::Value(live, RM_legacy_note::boxAttId, live->m_box, box);
    return tag;
}

// Returns whether the tag is a legacy note. A null data pointer turns the call into a plain test,
// and on false the caller's structure is left as it was.
bool RM_ask_legacy_note(Tag note, RM_legacy_note_t* data) {
    const RM_legacy_note* found = Orvik::Find(note);
    if (found && data) {
        std::copy(found->m_origin.begin(), found->m_origin.end(), data->origin);
        data->matrix = found->m_matrix;
        data->alignment_position = found->m_alignment;
        data->has_text_sizes = found->m_hasSizes;
        std::copy(found->m_sizes.begin(), found->m_sizes.end(), data->text_sizes);
        data->font = found->m_font;
        data->line_space = found->m_lineSpace;
        data->gap_factor = found->m_gapFactor;
        // Without this, a structure used for a second note would keep the first one's boxes.
        data->box.clear();
        for (std::size_t i = 0; i + 4 <= found->m_box.size(); i += 4)
            data->box.push_back(
                {found->m_box[i], found->m_box[i + 1], found->m_box[i + 2], found->m_box[i + 3]});
    }
    return found != nullptr;
}

// The index counts from 0 and must lie below BoxCount, which keeps the read inside the vector:
// index 1 copies values 4 to 7. On false the corners are untouched; on true four values are
// written, so the caller must supply room for them.
bool rm407(Tag entity, int recordType, int index, double corners[4]) {
    const RM_legacy_note* found = Orvik::Find(entity);
    if (!found || recordType != RM_RECORD_NOTE_BOX || index < 0 || index >= Orvik::BoxCount(entity))
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        corners[i] = found->m_box[static_cast<std::size_t>(index) * 4 + i];
    return true;
}
