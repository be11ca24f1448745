#include "orlith/display.hpp"

#include <utility>
#include <vector>

#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

struct State {
    ANN_DISP_list_t recorded;
    // For each rotation pushed, the product of all pushed up to it.
    std::vector<TRIVEX_matrix_t> combined;
    ANN_cfw_t pen;
    int renderStatus = 1;
};

State& state() {
    static State s;
    return s;
}

void resetState() { state() = State{}; }

[[maybe_unused]] const bool registered = (Orvik::Host::AddSessionReset(&resetState), true);

// Made in place at the list's end, not built aside and moved in.
ANN_DISP_entry_t& record(ANN_DISP_kind kind, void* drawingData) {
    State& s = state();
    ANN_DISP_entry_t& entry = s.recorded.emplace_back();
    entry.kind = kind;
    entry.pen = s.pen;
    if (!s.combined.empty()) entry.matrix = s.combined.back();
    entry.depth = static_cast<int>(s.combined.size());
    entry.drawingData = drawingData;
    return entry;
}

Orvik::Math::Point3 toPoint(const double p[3]) { return {p[0], p[1], p[2]}; }

}  // namespace

ANN_DISP_points_t::ANN_DISP_points_t(std::initializer_list<Orvik::Math::Point3> points) {
    if (points.size() > m_points.size()) {
        ERROR_internal(__FILE__, __LINE__, "a display entry holds at most two points");
    }
    for (const Orvik::Math::Point3& p : points) m_points[m_size++] = p;
}

void ANN_DISP_set_cfw(const ANN_cfw_t& cfw, void* drawingData) {
    state().pen = cfw;
    record(ANN_DISP_kind::SetCfw, drawingData);
}

ANN_cfw_t ANN_DISP_ask_last_cfw() { return state().pen; }

int ANN_DISP_render_3d_line(const double start[3], const double end[3], void* drawingData) {
    record(ANN_DISP_kind::Line, drawingData).points = {toPoint(start), toPoint(end)};
    return state().renderStatus;
}

int ANN_DISP_render_text(std::vector<std::string>&& lines, const double origin[3],
                         const TC_DRAFT_settings_t& settings, void* drawingData) {
    if (!settings.initialised) {
        ERROR_internal(__FILE__, __LINE__, "text rendered with settings that are not initialised");
    }
    ANN_DISP_entry_t& entry = record(ANN_DISP_kind::Text, drawingData);
    entry.points = {toPoint(origin)};
    entry.text = std::move(lines);
    entry.settings = settings;
    return state().renderStatus;
}

int ANN_DISP_render_text(const std::vector<std::string>& lines, const double origin[3],
                         const TC_DRAFT_settings_t& settings, void* drawingData) {
    return ANN_DISP_render_text(std::vector<std::string>(lines), origin, settings, drawingData);
}

void ANN_DISP_push_rotation_matrix(const TRIVEX_matrix_t& matrix, void* drawingData) {
    State& s = state();
    s.combined.push_back(s.combined.empty() ? matrix
                                            : TRIVEX_multiply_matrices(s.combined.back(), matrix));
    record(ANN_DISP_kind::PushRotation, drawingData).matrix = matrix;
}

void ANN_DISP_pop_rotation_matrix(void* drawingData) {
    State& s = state();
    if (s.combined.empty()) {
        ERROR_internal(__FILE__, __LINE__, "rotation matrix popped with none pushed");
    }
    s.combined.pop_back();
    record(ANN_DISP_kind::PopRotation, drawingData);
}

ANN_DISP_entry_t& ANN_DISP_list_t::emplace_back() {
    const std::size_t block = m_size >> kBlockBits;
    if (block == m_blocks.size())
        m_blocks.push_back(std::make_unique<ANN_DISP_entry_t[]>(kBlockMask + 1));
    return m_blocks[block][m_size++ & kBlockMask];
}

void ANN_DISP_list_t::truncate(std::size_t size) {
    // Entries taken back are made anew here, so a kept block holds only default entries past the
    // end, as emplace_back promises.
    for (; m_size > size; --m_size) {
        const std::size_t last = m_size - 1;
        m_blocks[last >> kBlockBits][last & kBlockMask] = ANN_DISP_entry_t{};
    }
}

const ANN_DISP_list_t& ANN_DISP_recorded_for_test() { return state().recorded; }

void ANN_DISP_take_back_recorded(std::size_t size) { state().recorded.truncate(size); }

void ANN_DISP_set_render_status_for_test(int status) { state().renderStatus = status; }
