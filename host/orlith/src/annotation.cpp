/*
 * Ties the annotation classes to the object manager: it defines their class and attribute ids,
 * describes the stored members in tables and registers the classes when the program starts.
 * Registration hands over the addresses of the ids, and the setters below pass those ids to
 * OM::Store::Value together with the member to change. The matrix is not in these tables; it is
 * read and written through the displayable entity's own calls. Parsing a text runs from
 * CreateParseData through the parser and back into CreateToken, once for each token, under the
 * text's stored algorithm version.
 */
#include "orlith/annotation.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

#include "zentrak/host_class.hpp"
#include "zentrak/om.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

// constinit makes these zeros part of constant initialisation, so they are in place before any
// start-up code runs and cannot overwrite an id that registration has already filled in.
constinit OM::ClassId DRAFT_baseClassId = 0;
constinit OM::ClassId ANNOT_annotationClassId = 0;
constinit OM::ClassId PMTEXTClassId = 0;
constinit OM::AttributeId ANNOT_annotation::originAttId{};
constinit OM::AttributeId ANNOT_annotation::algorithm_versionAttId{};
constinit OM::AttributeId ANNOT_annotation::leader_countAttId{};
constinit OM::AttributeId ANNOT_annotation::text_to_line_distanceAttId{};
constinit OM::AttributeId PMTEXT::pm_stringAttId{};
constinit OM::AttributeId PMTEXT::algorithm_versionAttId{};

// The three coordinates go in as one value, in the order x, y, z, to match the table row that
// declares the attribute as three reals.
void ANNOT_annotation::set_origin(const Math::Point3& point) {
    OM::Store::Value(this, originAttId, origin, std::array<double, 3>{point.x, point.y, point.z});
}

void ANNOT_annotation::set_algorithm_version(int version) {
    OM::Store::Value(this, algorithm_versionAttId, algorithm_version, std::int32_t{version});
}

void ANNOT_annotation::set_nm_leaders(int count) {
    OM::Store::Value(this, leader_countAttId, leader_count, std::int32_t{count});
}

void ANNOT_annotation::set_text_to_line_distance(double distance) {
    OM::Store::Value(this, text_to_line_distanceAttId, text_to_line_distance, distance);
}

// The nine values are copied in storage order with no transposing. Elsewhere m[0..2] serves as the
// x axis and m[3..5] as the y axis, so a change of order here would turn annotations.
TRIVEX_matrix_t ANNOT_annotation::ask_matrix() const {
    const RM_matrix_values_t values = RM_ask_entity_matrix(this);
    TRIVEX_matrix_t matrix{};
    std::copy(values.begin(), values.end(), matrix.m);
    return matrix;
}

void ANNOT_annotation::set_matrix(const TRIVEX_matrix_t& matrix) {
    RM_matrix_values_t values{};
    std::copy(std::begin(matrix.m), std::end(matrix.m), values.begin());
    RM_set_entity_matrix(this, values);
}

// The base draws nothing and leaves the drawn flag as it was, so a caller that reads the flag has
// to set it beforehand.
void ANNOT_annotation::render(void*, void*, Tag, bool, int, bool*) {}

// False means there is no box, and the array is left unwritten; read it only after a true answer.
bool ANNOT_annotation::ask_box(double*) const { return false; }

// Stores the UTF-8 form of the text. Nothing is parsed or checked here, so token data made earlier
// still describes the old string.
void PMTEXT::replace(const TEXT_s* text) {
    OM::Store::Value(this, pm_stringAttId, pm_string, TEXT_convert_to_utf8(text));
}

// Keeps the token exactly as parsed. A null answer would drop it, and the joined tokens would then
// no longer give back the text.
std::unique_ptr<TC_PARSE_token_t> PMTEXT::CreateToken(
    const char*, std::unique_ptr<TC_PARSE_token_t> token) const {
    return token;
}

// Parses the text passed in, not the stored pm_string, so a caller can try a string before it
// replaces the old one.
TC_PARSE_data_p PMTEXT::CreateParseData(const TEXT_s* text) const {
    return TC_PARSE_parse(text, algorithm_version,
                          [this](const char* source, std::unique_ptr<TC_PARSE_token_t> token) {
                              return CreateToken(source, std::move(token));
                          });
}

// Writes PMTEXT's own attribute (3002), which is separate from ANNOT_annotation's (2002): PMTEXT
// derives from DRAFT_base and has no part in the annotation's attributes. The new version counts
// from the next CreateParseData on.
void PMTEXT::SetAlgorithmVersion(int version) {
    OM::Store::Value(this, algorithm_versionAttId, algorithm_version, std::int32_t{version});
}

// The tables are function-local statics: they are built when the classes member below first asks
// for them, and the pointers given to the registrants stay valid afterwards.
struct AnnotationRegistration {
    static const OM::ClassAttributeStruct* AnnotationTable() {
        // The last two rows have offset -1 because no member holds them; they are reached through
        // the optional-attribute and link calls instead. A row added here also needs the count
        // passed to Make raised, now 6.
        static const OM::ClassAttributeStruct table[] = {
            OM::HostAttribute(&ANNOT_annotationClassId, &ANNOT_annotation::originAttId, "origin",
                              2001, offsetof(ANNOT_annotation, origin),
                              OM::TypeWord(OM::TYPE_REAL8, 3)),
            OM::HostAttribute(&ANNOT_annotationClassId, &ANNOT_annotation::algorithm_versionAttId,
                              "algorithm_version", 2002,
                              offsetof(ANNOT_annotation, algorithm_version),
                              OM::TypeWord(OM::TYPE_INT32)),
            OM::HostAttribute(&ANNOT_annotationClassId, &ANNOT_annotation::leader_countAttId,
                              "leader_count", 2003, offsetof(ANNOT_annotation, leader_count),
                              OM::TypeWord(OM::TYPE_INT32)),
            OM::HostAttribute(
                &ANNOT_annotationClassId, &ANNOT_annotation::text_to_line_distanceAttId,
                "text_to_line_distance", 2004, offsetof(ANNOT_annotation, text_to_line_distance),
                OM::TypeWord(OM::TYPE_REAL8)),
            // Optional: written only for annotations that have them (annotation_association.cpp).
            OM::HostAttribute(&ANNOT_annotationClassId,
                              &ANNOT_annotation::assoc_origin_objectsAttId, "assoc_origin_objects",
                              2005, -1, OM::TypeWord(OM::TYPE_LINK_LIST),
                              OM::STORAGE_REFERENCE | OM::STORAGE_OPTIONAL),
            OM::HostAttribute(&ANNOT_annotationClassId,
                              &ANNOT_annotation::conditional_draw_tagAttId, "conditional_draw_tag",
                              2006, -1, OM::TypeWord(OM::TYPE_TAG),
                              OM::STORAGE_REFERENCE | OM::STORAGE_OPTIONAL),
        };
        return table;
    }
    static const OM::ClassAttributeStruct* TextTable() {
        // Two rows, matching the count of 2 given for PMTEXT below.
        static const OM::ClassAttributeStruct table[] = {
            OM::HostAttribute(&PMTEXTClassId, &PMTEXT::pm_stringAttId, "pm_string", 3001,
                              offsetof(PMTEXT, pm_string), OM::TypeWord(OM::TYPE_STRING),
                              OM::STORAGE_STRING | OM::STORAGE_VARIABLE),
            OM::HostAttribute(&PMTEXTClassId, &PMTEXT::algorithm_versionAttId, "algorithm_version",
                              3002, offsetof(PMTEXT, algorithm_version),
                              OM::TypeWord(OM::TYPE_INT32)),
        };
        return table;
    }
    // A class given no create callback is registered as CLASS_NOT_CREATED. Of the classes below
    // only PMTEXT passes one, so DRAFT_base and ANNOT_annotation serve only as bases.
    static OM::ClassRegistrant* Make(const char* name, OM::ClassId& id, std::uint32_t number,
                                     std::uint32_t count, const OM::ClassAttributeStruct* table,
                                     const char* base, OM::CreateCallback create = nullptr,
                                     OM::SizeFunction size = nullptr) {
        return new OM::ClassRegistrant(
            name, 0, nullptr, id, number, create ? OM::CLASS_ORDINARY : OM::CLASS_NOT_CREATED,
            count, table, base, "Orvik::ANNOT", 0, nullptr, 1, create, size, nullptr, nullptr);
    }
    // Bases stand before the classes that name them. The base is given as a string, so a misspelt
    // name is not caught by the compiler.
    OM::HostClassRegistrations classes{
        Make("Orvik::DRAFT_base", DRAFT_baseClassId, 1000, 0, nullptr,
             "Orvik::RM_displayable_entity"),
        Make("Orvik::ANNOT_annotation", ANNOT_annotationClassId, 2000, 6, AnnotationTable(),
             "Orvik::DRAFT_base"),
        Make("Orvik::PMTEXT", PMTEXTClassId, 3000, 2, TextTable(), "Orvik::DRAFT_base",
             &OM::CreateHostObject<PMTEXT>, &OM::HostObjectSize<PMTEXT>)};
};

namespace {
// Constructing this object is what performs the registration; nothing else refers to it.
const AnnotationRegistration registration;
}  // namespace

}  // namespace Orvik

#pragma GCC diagnostic pop
