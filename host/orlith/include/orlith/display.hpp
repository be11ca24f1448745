#pragma once
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "orlith/measure.hpp"
#include "trivex/math.hpp"

// Display services of the annotation library, used while an annotation renders itself. The
// stand-in draws nothing: every call is recorded in the session's display list.

// The pen: colour, line font and line width (annotation widths: 1 normal, 2 heavy, 3 thin).
struct ANN_cfw_t {
    int color = 0;
    int font = 0;
    int width = 0;
};

// Sets the pen for what follows.
void ANN_DISP_set_cfw(const ANN_cfw_t& cfw, void* drawingData);
// The pen last set in this session.
ANN_cfw_t ANN_DISP_ask_last_cfw();
// Draw one segment or measured text, in the frame of the rotations pushed; answer the render
// status, 1 (drawn) unless a test set another.
int ANN_DISP_render_3d_line(const double start[3], const double end[3], void* drawingData);
int ANN_DISP_render_text(const std::vector<std::string>& lines, const double origin[3],
                         const TC_DRAFT_settings_t& settings, void* drawingData);
// The same, the lines taken over instead of copied.
int ANN_DISP_render_text(std::vector<std::string>&& lines, const double origin[3],
                         const TC_DRAFT_settings_t& settings, void* drawingData);
// The same, the lines taken over in exchange for the lines of a text taken back before (or none),
// whose room the caller fills again: a caller drawing text after text makes no heap block a text.
int ANN_DISP_render_text_exchanged(std::vector<std::string>& lines, const double origin[3],
                                   const TC_DRAFT_settings_t& settings, void* drawingData);
// Bracket drawing in a rotated frame. Popping with nothing pushed raises an internal error.
void ANN_DISP_push_rotation_matrix(const TRIVEX_matrix_t& matrix, void* drawingData);
void ANN_DISP_pop_rotation_matrix(void* drawingData);

namespace Orvik::Annot {

// A rotation pushed for one scope and popped on every way out, so that a failing render leaves
// the display balanced.
class PushedRotation {
public:
    PushedRotation(const TRIVEX_matrix_t& matrix, void* drawingData) : m_drawingData(drawingData) {
        ANN_DISP_push_rotation_matrix(matrix, drawingData);
    }
    PushedRotation(const PushedRotation&) = delete;
    PushedRotation& operator=(const PushedRotation&) = delete;
    ~PushedRotation() { ANN_DISP_pop_rotation_matrix(m_drawingData); }

private:
    void* m_drawingData;
};

}  // namespace Orvik::Annot

enum class ANN_DISP_kind : std::uint8_t { SetCfw, Line, Text, PushRotation, PopRotation };

class ANN_DISP_list_t;

// One recorded call as read off the list: what every call records, and what its kind adds. The
// list holds each kind's own part apart (a pen setting holds no lettering, matrix or points), so
// the entries stay small; a call read refers into the list and stays valid while the list holds
// the call, whatever is recorded after it. What its accessors answer (matrix, points, lines,
// settings) lies in the list's own parts, which a later recording may move: read it again after
// recording more.
class ANN_DISP_call_t {
public:
    ANN_DISP_kind kind = ANN_DISP_kind::SetCfw;
    ANN_cfw_t pen;  // the pen in effect after the call
    int depth = 0;  // rotations in effect after the call
    void* drawingData = nullptr;

    // A push's own matrix; for the other kinds the product of the rotations in effect,
    // outermost first, which carries the call's points to the sheet.
    const TRIVEX_matrix_t& matrix() const;
    // A line's start and end, a text's origin; none for the other kinds.
    std::span<const Orvik::Math::Point3> points() const;
    // A text's lines and settings; for the other kinds no lines, and settings not initialised.
    const std::vector<std::string>& text() const;
    const TC_DRAFT_settings_t& settings() const;

private:
    friend class ANN_DISP_list_t;
    const ANN_DISP_list_t* m_list = nullptr;
    std::uint32_t m_frame = 0;
    std::uint32_t m_part = 0;
};

// The calls recorded, read like a vector of ANN_DISP_call_t. Every drawing is recorded, so an
// entry holds only what all calls share (kind, pen, depth, drawing data) and the indices of its
// frame and of its kind's own part: the lines' points, the texts and the matrices pushed (with
// the products they make) are kept in lists of their own.
class ANN_DISP_list_t {
public:
    class const_iterator {
    public:
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = ANN_DISP_call_t;
        using difference_type = std::ptrdiff_t;
        using reference = ANN_DISP_call_t;

        const_iterator() = default;
        const_iterator(const ANN_DISP_list_t* list, std::size_t at) : m_list(list), m_at(at) {}
        reference operator*() const { return (*m_list)[m_at]; }
        reference operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() { return *this += 1; }
        const_iterator operator++(int) { return {m_list, m_at++}; }
        const_iterator& operator--() { return *this -= 1; }
        const_iterator operator--(int) { return {m_list, m_at--}; }
        const_iterator& operator+=(difference_type n) {
            m_at = static_cast<std::size_t>(static_cast<difference_type>(m_at) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.m_at) - static_cast<difference_type>(b.m_at);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.m_at == b.m_at;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.m_at <=> b.m_at;
        }

    private:
        const ANN_DISP_list_t* m_list = nullptr;
        std::size_t m_at = 0;
    };
    using value_type = ANN_DISP_call_t;
    using iterator = const_iterator;

    ANN_DISP_list_t() = default;
    ANN_DISP_list_t(const ANN_DISP_list_t&) = delete;
    ANN_DISP_list_t& operator=(const ANN_DISP_list_t&) = delete;
    ANN_DISP_list_t(ANN_DISP_list_t&&) = default;
    ANN_DISP_list_t& operator=(ANN_DISP_list_t&&) = default;

    std::size_t size() const { return m_calls.size(); }
    bool empty() const { return m_calls.empty(); }
    ANN_DISP_call_t operator[](std::size_t i) const {
        const Call& call = m_calls[i];
        ANN_DISP_call_t out;
        out.kind = call.kind;
        out.pen = call.pen;
        out.depth = call.depth;
        out.drawingData = call.drawingData;
        out.m_list = this;
        out.m_frame = call.frame;
        out.m_part = call.part;
        return out;
    }
    ANN_DISP_call_t back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Recording, for the display services. A frame is an index among the matrices, 0 the
    // identity: the product of the rotations in effect, or a push's own matrix.
    struct Shared {
        ANN_cfw_t pen;
        int depth = 0;
        void* drawingData = nullptr;
        std::uint32_t frame = 0;
    };
    struct Text {
        Orvik::Math::Point3 origin;
        std::vector<std::string> lines;
        TC_DRAFT_settings_t settings;
    };
    // A pen setting, push or pop.
    void Add(ANN_DISP_kind kind, const Shared& shared);
    void AddLine(const Shared& shared, const Orvik::Math::Point3& start,
                 const Orvik::Math::Point3& end);
    // The part the next text recorded takes, for the caller to fill before AddText records the
    // call: a part taken back keeps its room (its lines' strings) for the texts recorded after,
    // unless that room is far more than its lines held.
    Text& NextText();
    void AddText(const Shared& shared);
    // The new matrix's frame.
    std::uint32_t AddMatrix(const TRIVEX_matrix_t& matrix);
    const TRIVEX_matrix_t& Matrix(std::uint32_t frame) const { return m_matrices[frame]; }
    // Takes the calls from `size` on off the end, with their parts; the frames below `inEffect`
    // stay.
    void Truncate(std::size_t size, std::uint32_t inEffect);

private:
    friend class ANN_DISP_call_t;
    struct Call {
        ANN_DISP_kind kind = ANN_DISP_kind::SetCfw;
        int depth = 0;
        ANN_cfw_t pen;
        void* drawingData = nullptr;
        std::uint32_t frame = 0;
        std::uint32_t part = 0;  // index among its kind's parts: lines or texts
    };
    std::vector<Call> m_calls;
    std::vector<std::array<Orvik::Math::Point3, 2>> m_lines;
    std::vector<Text> m_texts;  // those from m_textCount on were taken back, kept for their room
    std::size_t m_textCount = 0;
    std::vector<TRIVEX_matrix_t> m_matrices{TRIVEX_identity_matrix()};
};

inline const TRIVEX_matrix_t& ANN_DISP_call_t::matrix() const { return m_list->Matrix(m_frame); }

inline std::span<const Orvik::Math::Point3> ANN_DISP_call_t::points() const {
    switch (kind) {
        case ANN_DISP_kind::Line: return m_list->m_lines[m_part];
        case ANN_DISP_kind::Text: return {&m_list->m_texts[m_part].origin, 1};
        default: return {};
    }
}

const ANN_DISP_list_t& ANN_DISP_recorded_for_test();
// Takes the entries recorded from `size` on off the list, with their parts: for a caller that has
// consumed what it had drawn (a picture written from them). Rotations still in effect keep their
// frames for the calls that follow.
void ANN_DISP_take_back_recorded(std::size_t size);
void ANN_DISP_set_render_status_for_test(int status);
