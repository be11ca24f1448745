#pragma once
#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hostrel/transform.hpp"
#include "orlith/annotation.hpp"
#include "table/no/ind/TABNOT_class_ids.hpp"
#include "table/no/ind/tabnot_prefs.hpp"
#include "zentrak/text.hpp"

class DSS_highlight_context;
struct DSS_FIT_box_t;

namespace Orvik {

class TABNOT_row;
class TABNOT_col;
class TABNOT_cell;

// The shared objects (columns, rows, cells) that one transform has scaled already.
using TABNOT_scaled_set_t = std::unordered_set<const OM::Object*>;

// One drawn piece of a table on a sheet: a run of the table's rows and all of its columns.
//
// Its plane: x runs right along a row, y up; the top-left corner is the normalized origin and
// rows run down from it. The stored origin is the corner named by the attach point. A plane
// vector v becomes the part-space vector transpose(matrix) x v; a part-space point p is
// matrix x p in the plane.
class TABNOT_section : public ANNOT_annotation {
#include "table/no/ind/tabnot_section_om.inc"

public:
    void init_object(Tag owner, const Math::Point3& origin, const TABNOT_section_prefs_t* prefs);
    void InitFromRegion(TABNOT* table, const Math::Point3& origin,
                        const TABNOT_section_prefs_t* prefs, Tag view);

    // The record is zero-filled first; its continuation note is a new text owned by the record.
    // Lengths are stored as 4-byte reals and read back as such.
    virtual void ask_prefs(TABNOT_section_prefs_t* prefs) const;
    // Null writes the work part's defaults. The whole record is checked before anything is
    // stored: a refused record changes nothing.
    virtual void set_prefs(const TABNOT_section_prefs_t* prefs);
    virtual void free_prefs(TABNOT_section_prefs_t* prefs) const;

    virtual int ask_nm_rows() const;
    virtual int ask_nm_cols() const;
    // An index outside 0..count-1 raises the index-out-of-range error.
    virtual TABNOT_row* ask_ith_row(int index) const;
    virtual TABNOT_col* ask_ith_col(int index) const;
    // Null when the list is empty.
    virtual TABNOT_row* ask_first_row() const;
    virtual TABNOT_row* ask_last_row() const;
    virtual TABNOT_col* ask_first_col() const;
    virtual TABNOT_col* ask_last_col() const;
    // The section after this one in its table; null for the last one or without a table.
    virtual TABNOT_section* ask_next() const;
    virtual double ask_height() const;
    virtual double ask_width() const;
    // The column's header-line colour, font and width in this section, at the column's index.
    virtual void ask_col_header_line_display(const TABNOT_col* col, int display[3]) const;
    virtual void set_col_header_line_display(const TABNOT_col* col, const int display[3]);
    virtual TABNOT* ask_tabnote() const;
    // The top-left corner in part space.
    virtual Math::Point3 ask_normalized_origin() const;

    // Position -1 appends. Rows get their local index (their position in this section).
    virtual void add_row(int position, TABNOT_row* row);
    virtual void add_col(int position, TABNOT_col* col);
    // The row or column taken out, or null when it was not in this section.
    virtual TABNOT_row* remove_row(TABNOT_row* row);
    virtual void remove_rows(int count, TABNOT_row* const* rows);
    virtual TABNOT_col* remove_col(TABNOT_col* col);
    virtual void replace_row(TABNOT_row* old, TABNOT_row* replacement);
    virtual void replace_col(TABNOT_col* old, TABNOT_col* replacement);

    // The annotation's nine-value alignment (1, 3, 7, 9 the corners) and the attach point.
    void set_alignment_position(int position);
    int ask_alignment_position() const;

    // The section's part of the update cycle. do_update: all three true. Without forceCells only
    // the section's shadow cells are brought up to date. The host's update result: 1.
    virtual int do_update();
    virtual int do_restricted_update(bool rows, bool initCells, bool forceCells);

    // A line between two offsets from the normalized origin in the section's plane; font 0
    // draws nothing. drawn is set when the line showed.
    virtual void display_line(void* draftData, const double start[3], const double end[3],
                              int color, int font, int width, bool* drawn, Tag occurrence);
    // Makes the continuation note, or brings the one there is up to date; its tag.
    virtual Tag ComputeContinuationNote();
    virtual Tag GetContinuationNote();
    // The selection library may draw the two special highlight kinds itself.
    void highlight(DSS_highlight_context* context);
    void end_rubberbanding() override;

    // Display changes reach the cells, the columns and the header lines of rows and columns.
    void set_display_data(const RM_display_data_t& data) override;
    void set_color(int color) override;
    void set_line_font(int font) override;
    void set_line_width(int width) override;
    void process_blank() override;
    void process_unblank() override;
    void process_move_layer(int layer) override;

    // Rotates and moves the section; a scale that differs from 1 by more than 1e-10 first scales
    // its rows, the table's columns and its cells' text heights, its maximum height and its
    // overflow spacing. Objects in `scaled` are not scaled again and the ones scaled are added:
    // a table's transform passes one set to all its sections, so that columns and header rows
    // they share are scaled once.
    virtual void transform(const ES_transform_t& transform);
    void transform(const ES_transform_t& transform, TABNOT_scaled_set_t* scaled);

    virtual bool can_copy() const { return true; }
    virtual bool can_cut() const { return true; }
    // The offset (z 0) to the previous section's origin when this one was last placed.
    virtual Math::Point3 ask_saved_origin_delta() const;
    virtual void set_saved_origin_delta(const Math::Point3& delta);

    // The annotation library's questions.
    // With a leader and not retained.
    bool can_infer_leader_side() const override;
    // Nine doubles: the offset from the origin to the box centre, the x direction, the average
    // terminator point.
    void* ask_leader_infer_data() const override;
    // 2 when the leaders' average end lies on the x side of the box centre, else 1.
    int infer_leader_side(const Math::Point3& origin, const void* data) const override;
    void free_leader_infer_data(void* data) const override;
    // The middle of the right edge for a stub on the right, else of the left edge.
    Math::Point3 ComputePlainLeaderAttachPoint(const ANNOT_leader_t& leader) const override;
    // The corners in order; the first definite answer decides, else the area's own.
    int ask_in_selection_area(const ANNOT_selection_area_t& area) const override;
    Math::Point3 ask_point_on_annotation(const Math::Point3& pick) const override;
    // The lettering of the first cell of the table's first row.
    void ask_text_preferences(ANN_GBL_lettering_t* lettering) const override;
    // The stub length is the section's own: reset to 0 before the base takes them.
    void set_line_arrow_preferences(const ANNOT_line_arrow_prefs_t& prefs) override;
    // One per cell, row by row: its text and origin.
    void GetTextComponents(std::vector<ANNOT_text_component_t>* components) const override;
    // The base's, then the table.
    void ask_pmi_refs_to_load(OM::TagSet* refs) const override;
    // 24 for a section of a parts list, else 36.
    int GetAutotestValidator() const override;
    // 2 on layer 0, else the base's answer.
    int ask_occurrenceability_type() override;
    // Only under the navigator's root (node 0).
    bool is_displayable_in_part_nav(Tag node) override;
    char* ask_journal_class_name() override;
    // ".Annotations.TableSections" of the section's part.
    JAM_naming_context_t* ask_sid_context() override;

protected:
    // The section's lines of an information listing.
    void implement_annotation_info(ANNOT_INFO_data_t* data);
    // Drawing through the display services. A section of a plain table whose rows are all
    // blanked draws nothing, not even its note; the pushed rotation is popped on every path.
    void implement_render(void* annotationData, void* draftData, Tag occurrence, bool rubberBand,
                          int rubberBandMethod, bool* drawn);
    // The four corners in part space, top left, top right, bottom right, bottom left, outside the
    // double border when it is on; true when the section belongs to a table.
    bool implement_ask_box(double corners[12]) const;
    void implement_check_validity();
    int implement_on_reference_deleted(OM::Object* deleted, const OM::AttributeId& attribute);
    // The table goes along with its section.
    void implement_prepare_for_xfer();
    // In the new part the continuation note is made afresh.
    void implement_fixup_xfered_object();
    // The section's shadow rows go with it.
    void implement_destroy();

private:
    void init_common(const Math::Point3& origin, const TABNOT_section_prefs_t* prefs, Tag view);
    // Clears the slots of the rows standing at their local index, once each; squeezes the list
    // and renumbers the rows behind the first cleared slot. The rows cleared, in order met.
    std::vector<TABNOT_row*> take_out_rows(int count, TABNOT_row* const* rows);
    int find_col(const TABNOT_col* col) const;
};

namespace Table::Note {

// Held by a table's update around its sections' updates, each of which updates the header cells
// again through the section's shadows. When every header cell's update changes only the cell (a
// merge parent's settled set stays as it is) and no one hears the cells' updates, nothing the
// pass does changes what a header cell's update reads: after its first full update in the pass
// each later one would store what the cell holds, so only the shadow's own update runs then.
// That update reads the header cell, the shadow's lettering and sizes and its table's border
// spaces: a later shadow of the header cell holding the same as one updated in the pass takes
// that one's outcome.
class HeaderCellsPass {
public:
    explicit HeaderCellsPass(const TABNOT* table);
    ~HeaderCellsPass();
    HeaderCellsPass(const HeaderCellsPass&) = delete;
    HeaderCellsPass& operator=(const HeaderCellsPass&) = delete;

    // The pass running for the table; null when none is.
    static HeaderCellsPass* Of(const TABNOT* table);
    // Brings one of a section's shadow cells up to date.
    void Update(TABNOT_cell* shadow);

private:
    // A shadow whose own update ran in full in the pass, with the sizes it read.
    struct Updated {
        Tag shadow = NULL_TAG;
        double sizes[4]{};
    };
    bool Repeats() const;
    // Keeps a shadow whose own update has just run in full for its header cell's later shadows.
    static void Keep(const TABNOT_cell* shadow, Updated& kept);
    // Runs the shadow's own update, or takes the outcome of the one kept for its header cell.
    void UpdateOwn(TABNOT_cell* shadow, Updated& kept);

    const TABNOT* m_table;
    HeaderCellsPass* m_outer;
    // Told before the first header cell's update: -1 until then.
    mutable int m_repeats = -1;
    mutable std::unordered_set<Tag> m_headers;
    // By header cell updated in full in the pass.
    std::unordered_map<Tag, Updated> m_updated;
};

}  // namespace Table::Note

}  // namespace Orvik

// Walks over a section's parts, stopping at the first callback that answers false; the walk
// then answers false, else true. Rows from the first by their next row in the section while they
// belong to it; columns by ask_next; cells row by row and column by column.
bool TABNOT_section_for_all_rows(const Orvik::TABNOT_section* section,
                                 bool (*callback)(Orvik::TABNOT_row* row, void* data), void* data);
bool TABNOT_section_for_all_cols(const Orvik::TABNOT_section* section,
                                 bool (*callback)(Orvik::TABNOT_col* col, void* data), void* data);
bool TABNOT_section_for_all_cells(const Orvik::TABNOT_section* section,
                                  bool (*callback)(Orvik::TABNOT_cell* cell, void* data),
                                  void* data);
// The cells of the rectangle the two corners span, row by row.
bool TABNOT_section_for_cells_in_range(Orvik::TABNOT_cell* corner, Orvik::TABNOT_cell* other,
                                       bool (*callback)(Orvik::TABNOT_cell* cell, void* data),
                                       void* data);
// Grows the fit box by the four absolute corners.
void TABNOT_section_ask_fit_box(const Orvik::TABNOT_section* section, const TRIVEX_matrix_t& matrix,
                                DSS_FIT_box_t* box);

// Two points of three doubles.
struct TABNOT_line_t {
    double start[3];
    double end[3];
};

// A table's lines: the count and an array the record owns (free_eval_data releases it).
struct TABNOT_eval_data_t {
    int nm_lines = 0;
    TABNOT_line_t* lines = nullptr;
};

// The four corners of the section (of its prototype when it is an occurrence) in part space:
// top left, top right, bottom right, bottom left, as x, y, z each.
void TABNOT_section_ask_absolute_corners(const Orvik::TABNOT_section* section, double corners[12]);
// The header line of every row, then of every column, then, with the double border on, its left,
// bottom, right and top lines; all in the section's plane relative to the normalized origin. The
// count of lines; *lines comes from SM_alloc and the caller frees it.
int TABNOT_section_ask_border_lines(const Orvik::TABNOT_section* section, TABNOT_line_t** lines);

struct DWG_drawing_view_pair_t;

// The corner (outside the double border when it is on) nearest in x and y to the pick, the
// corners compared as the section's first view maps them (map02); the earlier corner of top left,
// top right, bottom right, bottom left wins a tie. The corner is given as the section's matrix
// turns it, before the view's map.
void TABNOT_section_select_control_point(const Orvik::TABNOT_section* section, const double pick[3],
                                         double point[3]);
// Moves the section from the view of the pair onto the drawing: its plane turned by the view's
// matrix, its origin mapped onto the view's drawing, dependent on the drawing's own view, then
// updated. Unless forced, only when the view's clip holds all four corners (edges included);
// false, with nothing changed, when it does not.
bool TABNOT_section_move_to_drawing(Orvik::TABNOT_section* section,
                                    const DWG_drawing_view_pair_t& from, Tag drawing, bool force);
