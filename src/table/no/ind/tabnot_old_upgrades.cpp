// Upgrades of old tabular notes from still earlier releases, before their conversion.
#include "table/no/ind/tabnot_old_upgrades.hpp"

#include <string>
#include <string_view>

#include "hostrel/entity.hpp"
#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "hostrel/record.hpp"
#include "hostrel/update.hpp"
#include "table/no/ind/tabnot_entity.hpp"
#include "table/no/ind/tabnot_old_sets.hpp"
#include "table/no/ind/tabnot_pre_qj2_cell.hpp"
#include "table/no/ind/tabnot_xess_client_object.hpp"
#include "zentrak/om_attribute.hpp"
#include "zentrak/om_query.hpp"
#include "zentrak/tag_set.hpp"

namespace {

using Orvik::TABNOT_entity;
using Orvik::TABNOT_pre_qj2_cell;
using Orvik::TABNOT_xess_client_object;

constexpr int kTableEntityType = 165;
constexpr int kCellEntityType = 218;
constexpr int kMatrixRecordIndex = 6;

Tag WorkRecordPart() { return CONTEXT_ask_work_part(); }

// Every old note of the work part; the walk has stepped past a note before it is handed over.
template <class Visit>
void ForEachOldNote(Visit visit) {
    RM_cycle_t cycle;
    RM_cycle_entities_by_type(WorkRecordPart(), kTableEntityType, &cycle);
    Tag entity = NULL_TAG;
    while (RM_next_entity_of_type(&cycle, &entity) != 0)
        if (auto* note = dynamic_cast<TABNOT_entity*>(TAG_ask_pointer_of_tag(entity))) visit(*note);
}

// Null also when the cell's client is of another class, so callers test the result before using
// it.
TABNOT_xess_client_object* XessClient(const TABNOT_pre_qj2_cell& cell) {
    return dynamic_cast<TABNOT_xess_client_object*>(cell.ask_client());
}

// The characters from `from` up to the next double quote; false when there is none.
bool Quoted(std::string_view text, std::size_t from, std::string_view* out, std::size_t* end) {
    // A start equal to the text's length is let through: the search then finds no quote and the
    // result is false as well.
    if (from > text.size()) return false;
    const std::size_t close = text.find('"', from);
    if (close == std::string_view::npos) return false;
    *out = text.substr(from, close - from);
    *end = close + 1;
    return true;
}

// The new form of an old reference text, or false to leave it. The scans stay inside the text
// and a quoted name without its closing quote leaves the text as it is.
bool RewriteReference(std::string_view text, const TABNOT_pre_qj2_cell& cell, std::string* out) {
    constexpr std::string_view kExpression = "@EXPRVAL(\"";
    constexpr std::string_view kAttribute = "@ZTATTR(\"";
    std::string_view name;
    std::size_t end = 0;
    if (text.starts_with(kExpression)) {
        // With 3 decimal places, @EXPRVAL("len") becomes <X3.3@len>; whatever follows the closing
        // quote of the name is dropped. A cell without a spreadsheet client gets 0 places, giving
        // <X0.0@len>.
        if (!Quoted(text, kExpression.size(), &name, &end)) return false;
        const TABNOT_xess_client_object* client = XessClient(cell);
        const int places = client ? client->ask_eval_dec_places() : 0;
        *out = "<X" + std::to_string(places) + "." + std::to_string(places) + "@" +
               std::string(name) + ">";
        return true;
    }
    if (text.starts_with(kAttribute)) {
        if (!Quoted(text, kAttribute.size(), &name, &end)) return false;
        // The search starts behind the first name's closing quote, so it finds the opening quote
        // of the second name whatever separates the two. @ZTATTR("BOLT","SIZE") becomes
        // <WBOLT@SIZE>.
        const std::size_t open = text.find('"', end);
        std::string_view title;
        if (open == std::string_view::npos || !Quoted(text, open + 1, &title, &end)) return false;
        // PART is written as an empty name: @ZTATTR("PART","SIZE") becomes <W@SIZE>. Only these
        // two spellings count; "Part" is kept as a name.
        if (name == "PART" || name == "part") name = {};
        *out = "<W" + std::string(name) + "@" + std::string(title) + ">";
        return true;
    }
    return false;
}

// Takes one of two ways: a text in an old form is replaced and the cell is done, while a text that
// already starts like a new reference has its client's settings changed instead. Any other text
// leaves the cell as it is.
void ConvertCellToV16(TABNOT_pre_qj2_cell& cell) {
    const TEXT_owned_t text(OM_ask_text(cell.GetTag(), Orvik::PMTEXT::pm_stringAttId));
    const std::string form = TEXT_convert_to_utf8(text.get());
    std::string rewritten;
    if (RewriteReference(form, cell, &rewritten)) {
        const TEXT_owned_t replacement(TEXT_create(rewritten.c_str()));
        OM_set_text(cell.GetTag(), Orvik::PMTEXT::pm_stringAttId, replacement.get());
        return;
    }
    // The length is tested first because both of the first two characters are read; a lone "<" is
    // no reference.
    const bool reference = form.size() >= 2 && form[0] == '<' &&
                           (form[1] == 'X' || form[1] == 'x' || form[1] == 'W' || form[1] == 'w');
    if (!reference) return;
    if (TABNOT_xess_client_object* client = XessClient(cell)) {
        client->set_is_a_formula(true);
        client->set_format(3);
    }
}

}  // namespace

void TABNOT_convert_to_v16() {
    ForEachOldNote([](TABNOT_entity& note) {
        const auto& cells = note.att_cells();
        for (int i = 0; i < note.att_nm_rows(); ++i) {
            for (int j = 0; j < note.att_nm_cols(); ++j) {
                // Cells are stored row by row with the allocated columns as stride, not the used
                // ones: with 4 allocated columns, row 2 and column 1 give entry 9. The product is
                // formed in long long so that it cannot overflow int before the range check.
                const long long entry = static_cast<long long>(i) * note.att_nm_alloc_cols() + j;
                if (entry < 0 || entry >= static_cast<long long>(cells.size()))
                    Orvik::OM::VariableObject::ThrowIndexOutOfRange(static_cast<int>(entry));
                // Entries that do not lead to an old cell are passed over.
                if (auto* cell = dynamic_cast<TABNOT_pre_qj2_cell*>(
                        TAG_ask_pointer_of_tag(cells[static_cast<std::size_t>(entry)])))
                    ConvertCellToV16(*cell);
            }
        }
    });
}

void TABNOT_convert_to_v17() {
    ForEachOldNote([](TABNOT_entity& note) {
        // A note without such a record keeps its origin.
        if (rm503(note.GetTag(), RM__record_type_codes[kMatrixRecordIndex]) < 1) return;
        double m[9];
        ES_ask_matrix_values_of_entity(note.GetTag(), m);
        const Orvik::Math::Point3 o = note.ask_origin();
        // The origin is multiplied as a row vector, so m[0] to m[2] are what the x axis turns
        // into. With m = 0 1 0, -1 0 0, 0 0 1, the origin (2, 3, 0) becomes (-3, 2, 0).
        note.set_origin({o.x * m[0] + o.y * m[3] + o.z * m[6], o.x * m[1] + o.y * m[4] + o.z * m[7],
                         o.x * m[2] + o.y * m[5] + o.z * m[8]});
    });
}

void TABNOT_convert_to_v18() {
    {
        // One set serves all notes, so a client shared between cells of different notes is noticed
        // too. It goes at the end of this block, before the unused cells are looked for, and
        // leaves the clients alive.
        Orvik::Table::Note::HeldClientSet clients(WorkRecordPart());
        ForEachOldNote([&](TABNOT_entity& note) {
            for (const Tag tag : note.att_cells().Get()) {
                auto* cell = dynamic_cast<TABNOT_pre_qj2_cell*>(TAG_ask_pointer_of_tag(tag));
                Orvik::OM::Object* client = cell ? cell->ask_client() : nullptr;
                if (!client) continue;
                // Renumbered before any copy is made, so every copy has the new format.
                if (auto* xess = dynamic_cast<TABNOT_xess_client_object*>(client);
                    xess && xess->ask_format() == 23)
                    xess->set_format(24);
                // The first cell met with a client keeps it and each later one gets a copy: of
                // three cells sharing a client, the second and third are given new ones.
                if (clients->IsMember(client))
                    OM_set_pointer(cell->GetTag(), TABNOT_pre_qj2_cell::client_objectAttId,
                                   OM_copy_object(client->GetTag()));
                else
                    clients->Insert(client);
            }
            // Logged for every note visited, whether or not one of its cells changed.
            UPDATE_log_object_to_update(note.GetTag());
        });
    }
    TABNOT_delete_unused_pre_qj2_cells();
}

// Works in two phases: the cycle only collects unused cells and their clients, and the deleting
// starts once it has ended, so no object is deleted under the running cycle.
void TABNOT_delete_unused_pre_qj2_cells() {
    const Tag part = WorkRecordPart();
    const ClassId anyClass = Orvik::OM::Registry::FindByName("Orvik::OM::Object")->id;
    Orvik::Table::Note::HeldClientSet clients(part);
    Orvik::Table::Note::HeldTagSet cells(part);
    RM_cycle_t cycle;
    RM_cycle_entities_by_type(part, kCellEntityType, &cycle);
    Tag entity = NULL_TAG;
    while (RM_next_entity_of_type(&cycle, &entity) != 0) {
        auto* cell = dynamic_cast<TABNOT_pre_qj2_cell*>(TAG_ask_pointer_of_tag(entity));
        // One referencing object is enough to keep a cell, and its client with it.
        if (!cell || !OM_ask_referencing_top_objects(entity, anyClass).empty()) continue;
        // The client must be fetched before the pointer is cleared on the next line. A client
        // shared by two unused cells enters the set once and is deleted once.
        if (Orvik::OM::Object* client = cell->ask_client()) clients->Insert(client);
        // Cells are only logged for deletion while clients are deleted at once, so a cell still
        // waiting must not point to its client.
        OM_set_pointer(entity, TABNOT_pre_qj2_cell::client_objectAttId, NULL_TAG);
        cells->Insert(entity);
    }
    for (const Tag cell : cells->AskMembers()) UPDATE_log_object_to_delete(cell);
    clients.DeleteMembers();
}
