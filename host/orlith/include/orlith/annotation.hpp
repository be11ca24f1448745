#pragma once
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "hostrel/entity.hpp"
#include "orlith/assoc_origin.hpp"
#include "orlith/lettering.hpp"
#include "orlith/text_parse.hpp"
#include "trivex/math.hpp"
#include "zentrak/text.hpp"

namespace Orvik::OM {
class TagSet;
}  // namespace Orvik::OM

// One leader of an annotation: where it ends and on which side of the annotation its stub is
// (0 left, else right).
struct ANNOT_leader_t {
    Orvik::Math::Point3 terminator;
    int stub_side = 0;
};

// A selection area of the user: a rectangle in part x and y, and the selection's answer for the
// area when no point of an object decides.
struct ANNOT_selection_area_t {
    double low[2] = {0, 0};
    double high[2] = {0, 0};
    int answer = 1;
};
// 2 when the point lies in the area (edges included), 0 (undecided) otherwise.
int ANNOT_SEL_test_point(const ANNOT_selection_area_t& area, const double point[3]);

// How an annotation's leaders and arrows look.
struct ANNOT_line_arrow_prefs_t {
    int arrow_type = 1;
    double arrow_size = 0.125;
    double stub_length = 0.25;
    double dot_diameter = 0.05;
};

// One text of an annotation with where it stands, for the host's text searches.
struct ANNOT_text_component_t {
    TEXT_owned_t text;
    Orvik::Math::Point3 origin;
};

// The point moved by (dx, dy) of the plane whose axes are the matrix's rows.
Orvik::Math::Point3 ANNOT_translate_point(const Orvik::Math::Point3& point, double dx, double dy,
                                          const TRIVEX_matrix_t& matrix);
// The point of the outline of a box of (width, height) whose top-left corner is at the origin,
// in the plane of the matrix turned by the angle, that lies nearest to the pick; in part space.
Orvik::Math::Point3 ANNOT_ask_point_on_box(const double size[2], const TRIVEX_matrix_t& matrix,
                                           const Orvik::Math::Point3& origin, double angle,
                                           const Orvik::Math::Point3& pick);

namespace Orvik {

extern OM::ClassId DRAFT_baseClassId;
extern OM::ClassId ANNOT_annotationClassId;
extern OM::ClassId PMTEXTClassId;

// Drafting objects of the annotation library.
class DRAFT_base : public RM_displayable_entity {
public:
    using RM_displayable_entity::RM_displayable_entity;
};

// An annotation placed on a sheet: an origin and the annotation algorithm version it was made by.
class ANNOT_annotation : public DRAFT_base {
public:
    ANNOT_annotation(int value, void* pointer) : DRAFT_base(value, pointer) {}
    static OM::AttributeId originAttId;
    static OM::AttributeId algorithm_versionAttId;
    static OM::AttributeId leader_countAttId;
    static OM::AttributeId text_to_line_distanceAttId;
    static OM::AttributeId assoc_origin_objectsAttId;
    static OM::AttributeId conditional_draw_tagAttId;

    virtual Math::Point3 ask_origin() const { return {origin[0], origin[1], origin[2]}; }
    virtual void set_origin(const Math::Point3& point);
    // The associative origin (orlith/assoc_origin.hpp): a new record the caller frees with
    // SM_free, of type ASSOC_ORIGIN_NONE when the origin follows nothing.
    ASSOC_point_data_s* ask_origin_data() const;
    // The record must name this annotation in its second field; type ASSOC_ORIGIN_NONE takes the
    // associative origin away.
    void set_associative_origin(const ASSOC_point_data_s* data);
    // The expression that decides whether the annotation is drawn; 0 when none.
    Tag ask_conditional_draw_tag() const;
    void set_conditional_draw_tag(Tag expression);
    int ask_algorithm_version() const { return algorithm_version; }
    void set_algorithm_version(int version);
    // Leaders attached to the annotation, and the gap between its text and their lines.
    int ask_nm_leaders() const { return leader_count; }
    void set_nm_leaders(int count);
    double ask_text_to_line_distance() const { return text_to_line_distance; }
    void set_text_to_line_distance(double distance);
    // The annotation's plane: the rows of the matrix are its x, y and z axes in part space.
    TRIVEX_matrix_t ask_matrix() const;
    void set_matrix(const TRIVEX_matrix_t& matrix);
    int GetNumLeaders() const { return leader_count; }
    // Leader i's definition; a leader without one ends at the origin with its stub left.
    // Definitions are session state.
    ANNOT_leader_t ask_leader(int index) const;
    void set_leaders_for_test(std::vector<ANNOT_leader_t> leaders) {
        m_leaders = std::move(leaders);
    }

    // What the annotation library asks of any annotation; the defaults below.
    // Whether the side of the leaders follows from the annotation's place. Default: false.
    virtual bool can_infer_leader_side() const { return false; }
    // A record (SM_alloc_persistent) for infer_leader_side, freed by free_leader_infer_data.
    // Default: none.
    virtual void* ask_leader_infer_data() const { return nullptr; }
    // 1 or 2, the side the leaders go for the annotation at the origin. Default: 1.
    virtual int infer_leader_side(const Math::Point3& origin, const void* data) const;
    virtual void free_leader_infer_data(void* data) const;
    // Where a plain leader meets the annotation. Default: the origin.
    virtual Math::Point3 ComputePlainLeaderAttachPoint(const ANNOT_leader_t& leader) const;
    // 2 inside, the area's own answer otherwise. Default: the area's answer.
    virtual int ask_in_selection_area(const ANNOT_selection_area_t& area) const;
    // The point of the annotation nearest to the pick. Default: the origin.
    virtual Math::Point3 ask_point_on_annotation(const Math::Point3& pick) const;
    // The lettering the annotation's text is drawn with. Default: the global preferences.
    virtual void ask_text_preferences(ANN_GBL_lettering_t* lettering) const;
    virtual void set_line_arrow_preferences(const ANNOT_line_arrow_prefs_t& prefs);
    const ANNOT_line_arrow_prefs_t& ask_line_arrow_preferences() const { return m_lineArrow; }
    // Appends the annotation's texts. Default: none.
    virtual void GetTextComponents(std::vector<ANNOT_text_component_t>* components) const;
    // Adds what must be loaded with the annotation. Default: nothing.
    virtual void ask_pmi_refs_to_load(OM::TagSet* refs) const;
    // The host's automatic-test validator kind. Default: 0.
    virtual int GetAutotestValidator() const { return 0; }
    // The annotation's own update. Default: nothing to update (0).
    virtual int update_annotation() { return 0; }
    // Whether a drag may reuse the drawn text. Default: false.
    virtual bool can_cache_rubberbanding_text() const { return false; }

    // Draws the annotation through the display services (orlith/display.hpp); occurrence 0 draws
    // the annotation itself, else the occurrence standing for it. drawn is set when something
    // showed. The annotation data and rubber-band method are the dragging code's. Default: nothing.
    virtual void render(void* annotationData, void* draftData, Tag occurrence, bool rubberBand,
                        int rubberBandMethod, bool* drawn);
    // The four corners of the annotation's box in part space (top left, top right, bottom right,
    // bottom left); false when it has none. Default: none.
    virtual bool ask_box(double corners[12]) const;
    // While the user drags the annotation, it draws simplified. Session state.
    bool ask_in_rubberbanding() const { return m_rubberbanding; }
    void begin_rubberbanding() { m_rubberbanding = true; }
    virtual void end_rubberbanding() { m_rubberbanding = false; }
    // A retained annotation (one whose geometry went away) draws with the part's retained pen.
    bool is_retained() const { return m_retained; }
    void set_retained(bool retained) { m_retained = retained; }

protected:
    std::array<double, 3> origin{};
    std::int32_t algorithm_version = 0;
    std::int32_t leader_count = 0;
    double text_to_line_distance = 0.0;
    friend struct AnnotationRegistration;

private:
    std::vector<ANNOT_leader_t> m_leaders;  // session state: not stored
    ANNOT_line_arrow_prefs_t m_lineArrow;   // session state: not stored
    // Last, beside a subclass's first members: a pass over many annotations reads the retained
    // flag with them.
    bool m_rubberbanding = false;  // session state: not stored
    bool m_retained = false;       // session state: not stored
};

// Parametric text: the raw string a user typed and the algorithm version of its resolution.
class PMTEXT : public DRAFT_base {
public:
    PMTEXT(int value, void* pointer) : DRAFT_base(value, pointer) {}
    // Gives the text's name up: a text destroyed is never brought back.
    ~PMTEXT() override;
    static OM::AttributeId pm_stringAttId;
    static OM::AttributeId algorithm_versionAttId;

    // New texts owned by the caller.
    TEXT_s* ask_raw_string() const { return TEXT_create(pm_string.c_str()); }
    // What ask_raw_string's text would hold (up to a NUL), read in place.
    std::string_view ask_raw_string_view() const { return pm_string.c_str(); }
    // Whether that text holds a "<", which starts every reference and control sequence: one
    // pass over the bytes, for the many texts asked on every update that hold none.
    bool raw_string_holds_less_than() const {
        return std::strchr(pm_string.c_str(), '<') != nullptr;
    }
    // The raw string with its references resolved: "<Wobject@title>" the user attribute of the
    // title of the named object (no name: the text's part), "<Xw.p@name>" the value of the
    // part's expression of that name with p places in a field of w (no "w.p": the number format
    // "w.p" given). A reference that cannot be resolved stays as written.
    virtual TEXT_s* ask_resulting_string(const char* numberFormat) const;
    // The same bytes for a caller that keeps no host text (the text would end at a NUL; these
    // do not): the raw string itself when nothing in it resolves, else `held`. Either way the
    // view is all of a string, so its data is NUL-terminated.
    std::string_view ask_resulting_view(const char* numberFormat, std::string& held) const;

    // A text's name is unique in its part once assigned; ReplaceName makes this text the one
    // that its new name finds, even while another still carries it.
    const std::string& GetName() const { return m_name; }
    void AssignName();
    void ReplaceName(const std::string& name);
    // The object a reference names: the empty name is the text's part, another the parametric
    // text of that name in the part; null when none.
    virtual Tag GetNamedObject(const std::string& name) const;
    // The object the text's attribute links hold under the name; 0 when none. The stand-in's
    // texts keep no links of their own: the default finds none.
    virtual Tag GetNamedObjectFromPmtextAttrLinks(const std::string& name) const;
    // The part's search by name (the empty name: the part itself); 0 when none.
    Tag GetNamedObjectFromPartSearch(const std::string& name) const;
    // The text with each named object's name turned into the name a reference keeps; false
    // (converted untouched) when nothing changes. The stand-in's names are reference names.
    bool ConvertToReferenceNames(const TEXT_s* text, TEXT_s** converted) const;
    // Whether the text keeps record-manager records of its references, and their conversions.
    // Defaults: false, nothing.
    virtual bool GetUseRMRecords() const { return false; }
    virtual void ConvertAttributeRMRecord() {}
    virtual void ConvertExpressionRMRecord() {}
    virtual void ConvertToNoRMRecords() {}
    // Whether every "<W name@title>" reference of the raw string is closed, names an object that
    // exists and has a title that is not marked for repair by a leading "?".
    bool ValidateReferencesForFixup() const;
    // Fired while a number attribute is resolved, with a PMTEXT_attribute_format_call_t whose
    // format a listener may set.
    static int GetAttributeFormatCbReason();
    void replace(const TEXT_s* text);
    int ask_algorithm_version() const { return algorithm_version; }
    void SetAlgorithmVersion(int version);
    // The user symbols and images that the raw string names, in order, each once.
    std::vector<Tag> GetTagReferences() const;
    // Those, then the objects its attribute references name, each once.
    std::vector<Tag> GetReferencedObjects() const;
    // This text refers to what the source's attribute references name. References live in the
    // raw string here, so a text naming other objects takes the source's raw string.
    void CopyAttributeRMReferences(const PMTEXT* source);
    // A new text: every "<Xw.p@part::name>" (the "w.p" optional) naming an expression of another
    // live part is replaced by that expression's value now, as a reference of this part would
    // write it; other references stay as written.
    TEXT_s* ExpandInterPartExpressions(const TEXT_s* text) const;
    // After the host merged parts into this text's part. Default: nothing.
    virtual void PostProcessMerge() {}
    // The object that the text is part of, for the host's navigation. Default: none.
    virtual Tag GetParentObject() const { return NULL_TAG; }
    // The token factory of this text's parses: given each token with its text, answers the token
    // to keep (null drops it). Default: the token given.
    virtual std::unique_ptr<TC_PARSE_token_t> CreateToken(
        const char* source, std::unique_ptr<TC_PARSE_token_t> token) const;
    // The text (the raw string or any other) parsed with this text's version, every token
    // through CreateToken.
    TC_PARSE_data_p CreateParseData(const TEXT_s* text) const;

protected:
    // The version first: it fills the entity's tail padding.
    std::int32_t algorithm_version = 0;
    std::string pm_string;
    friend struct AnnotationRegistration;

private:
    std::string m_name;  // session state: not stored
};

class PMTEXTFactory {
public:
    // A named parametric text of the text and version in the owner's part.
    static PMTEXT* object(Tag owner, const TEXT_s* text, int algorithmVersion);
};

}  // namespace Orvik

// The data of the attribute-format reason: the title of the attribute resolved and the format
// ("%f" and the like) its number is written with; empty for the default.
struct PMTEXT_attribute_format_call_t {
    const char* input;
    Orvik::UString* output;
};
