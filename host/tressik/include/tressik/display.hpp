#pragma once
#include <set>
#include <vector>

#include "trivex/math.hpp"
#include "zentrak/tag.hpp"

// The display system: redrawing objects, highlighting them and temporary markers. The stand-in
// draws nothing; it records what it was asked, for tests.

// Blanks the displayable object whatever its owner's permissions.
void DSS_ATTR_blank_object_privileged(Tag object);

// Redraws the object from its current data.
void DSS_REGEN_regen_object(Tag object);
const std::vector<Tag>& DSS_REGEN_regenerated_for_test();

// What a highlight asks for: the ordinary one, or one of the two kinds that the selection
// library draws itself (a table section's cell selection and its row-and-column selection).
enum class DSS_highlight_kind { Normal, CellSelection, GridSelection };

// The host's highlight context, handed to an object's highlight.
class DSS_highlight_context {
public:
    explicit DSS_highlight_context(DSS_highlight_kind kind = DSS_highlight_kind::Normal)
        : m_kind(kind) {}
    DSS_highlight_kind ask_kind() const { return m_kind; }
    bool asks_special_kind() const { return m_kind != DSS_highlight_kind::Normal; }
    // The ordinary highlight of the object.
    void default_highlight(Tag object);
    // An object highlighted by other means.
    void mark_highlighted(Tag object);
    const std::vector<Tag>& ask_default_highlighted() const { return m_default; }
    const std::vector<Tag>& ask_marked() const { return m_marked; }

private:
    DSS_highlight_kind m_kind;
    std::vector<Tag> m_default;
    std::vector<Tag> m_marked;
};

// Temporary markers, gone at the next redraw. Kinds: 3 a circle, 8 a cross (and the host's
// others).
struct DSS_TEMP_marker_t {
    int viewSequence = 0;
    int kind = 0;
    Orvik::Math::Point3 point;
};

// The active view sequence of the work view: markers shown there.
int DSS_ask_work_view_active_sequence();
void DSS_TEMP_display_markers(int viewSequence, int count, const Orvik::Math::Point3* points,
                              int kind);
const std::vector<DSS_TEMP_marker_t>& DSS_TEMP_markers_for_test();

// Highlighting of whole objects. Highlighting a highlighted object changes nothing.
void DSS_HILT_highlight_object(Tag object);
void DSS_HILT_unhighlight_object(Tag object);
const std::set<Tag>& DSS_HILT_highlighted_for_test();

// The box a view fits to, in the view's frame; empty until a point is added.
struct DSS_FIT_box_t {
    bool empty = true;
    Orvik::Math::Point3 low;
    Orvik::Math::Point3 high;
};
// Grows the box to hold the point as the view's matrix turns it (matrix x point).
void DSS_FIT_expand_bounding_box(const double point[3], const TRIVEX_matrix_t& matrix,
                                 DSS_FIT_box_t* box);
