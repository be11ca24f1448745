#pragma once
#include <array>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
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

enum class ANN_DISP_kind { SetCfw, Line, Text, PushRotation, PopRotation };

// The points of one entry, at most two, held in the entry: every line and text drawn is
// recorded, so none of them costs a heap block of its own.
class ANN_DISP_points_t {
public:
    ANN_DISP_points_t() = default;
    // More than two points raise an internal error.
    ANN_DISP_points_t(std::initializer_list<Orvik::Math::Point3> points);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const Orvik::Math::Point3& operator[](std::size_t i) const { return m_points[i]; }
    Orvik::Math::Point3& operator[](std::size_t i) { return m_points[i]; }
    const Orvik::Math::Point3* begin() const { return m_points.data(); }
    const Orvik::Math::Point3* end() const { return m_points.data() + m_size; }

private:
    std::array<Orvik::Math::Point3, 2> m_points{};
    std::size_t m_size = 0;
};

struct ANN_DISP_entry_t {
    ANN_DISP_kind kind = ANN_DISP_kind::SetCfw;
    ANN_cfw_t pen;                  // the pen in effect after the call
    ANN_DISP_points_t points;       // a line's start and end, a text's origin
    std::vector<std::string> text;  // a text's lines
    TC_DRAFT_settings_t settings;   // a text's settings
    // A push's own matrix; for the other kinds the product of the rotations in effect,
    // outermost first, which carries the entry's points to the sheet.
    TRIVEX_matrix_t matrix = TRIVEX_identity_matrix();
    int depth = 0;  // rotations in effect after the call
    void* drawingData = nullptr;
};

// The entries recorded, in blocks that never move: recording one more neither copies nor moves
// those before it (every drawing is recorded, so the list grows long). Read like a vector. Not a
// deque: it would give each of these large entries a heap block of its own.
class ANN_DISP_list_t {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = ANN_DISP_entry_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const ANN_DISP_entry_t*;
        using reference = const ANN_DISP_entry_t&;

        const_iterator() = default;
        const_iterator(const ANN_DISP_list_t* list, std::size_t at) : m_list(list), m_at(at) {}
        reference operator*() const { return (*m_list)[m_at]; }
        pointer operator->() const { return &(*m_list)[m_at]; }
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
    using value_type = ANN_DISP_entry_t;
    using iterator = const_iterator;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const ANN_DISP_entry_t& operator[](std::size_t i) const {
        return m_blocks[i >> kBlockBits][i & kBlockMask];
    }
    const ANN_DISP_entry_t& back() const { return (*this)[m_size - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }
    // A new entry at the end, as made by its default constructor.
    ANN_DISP_entry_t& emplace_back();
    // Takes the entries from `size` on off the end; their blocks are kept for the next entries.
    void truncate(std::size_t size);

private:
    static constexpr std::size_t kBlockBits = 8;
    static constexpr std::size_t kBlockMask = (std::size_t{1} << kBlockBits) - 1;
    std::vector<std::unique_ptr<ANN_DISP_entry_t[]>> m_blocks;
    std::size_t m_size = 0;
};

const ANN_DISP_list_t& ANN_DISP_recorded_for_test();
// Takes the entries recorded from `size` on off the list: for a caller that has consumed what it
// had drawn (a picture written from them).
void ANN_DISP_take_back_recorded(std::size_t size);
void ANN_DISP_set_render_status_for_test(int status);
