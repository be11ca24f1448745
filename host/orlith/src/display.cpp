#include "orlith/display.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

struct State {
    ANN_DISP_list_t recorded;
    // For each rotation pushed, the frame of the product of all pushed up to it.
    std::vector<std::uint32_t> combined;
    ANN_cfw_t pen;
    int renderStatus = 1;
};

State& state() {
    static State s;
    return s;
}

void resetState() { state() = State{}; }

[[maybe_unused]] const bool registered = (Orvik::Host::AddSessionReset(&resetState), true);

// What the next call shares with every other: the pen and the rotations in effect.
ANN_DISP_list_t::Shared shared(const State& s, void* drawingData) {
    return {s.pen, static_cast<int>(s.combined.size()), drawingData,
            s.combined.empty() ? 0 : s.combined.back()};
}

Orvik::Math::Point3 toPoint(const double p[3]) { return {p[0], p[1], p[2]}; }

}  // namespace

void ANN_DISP_set_cfw(const ANN_cfw_t& cfw, void* drawingData) {
    State& s = state();
    s.pen = cfw;
    s.recorded.Add(ANN_DISP_kind::SetCfw, shared(s, drawingData));
}

ANN_cfw_t ANN_DISP_ask_last_cfw() { return state().pen; }

int ANN_DISP_render_3d_line(const double start[3], const double end[3], void* drawingData) {
    State& s = state();
    s.recorded.AddLine(shared(s, drawingData), toPoint(start), toPoint(end));
    return s.renderStatus;
}

namespace {

// Records a text whose next part `fill` gives its lines: nothing is recorded when filling fails.
template <class Fill>
int RenderText(const double origin[3], const TC_DRAFT_settings_t& settings, void* drawingData,
               Fill fill) {
    if (!settings.initialised) {
        ERROR_internal(__FILE__, __LINE__, "text rendered with settings that are not initialised");
    }
    State& s = state();
    ANN_DISP_list_t::Text& text = s.recorded.NextText();
    fill(text.lines);
    text.origin = toPoint(origin);
    text.settings = settings;
    s.recorded.AddText(shared(s, drawingData));
    return s.renderStatus;
}

}  // namespace

int ANN_DISP_render_text(std::vector<std::string>&& lines, const double origin[3],
                         const TC_DRAFT_settings_t& settings, void* drawingData) {
    return RenderText(origin, settings, drawingData,
                      [&](std::vector<std::string>& part) { part = std::move(lines); });
}

int ANN_DISP_render_text(const std::vector<std::string>& lines, const double origin[3],
                         const TC_DRAFT_settings_t& settings, void* drawingData) {
    // Copied into the room of the part's strings.
    return RenderText(origin, settings, drawingData,
                      [&](std::vector<std::string>& part) { part = lines; });
}

int ANN_DISP_render_text_exchanged(std::vector<std::string>& lines, const double origin[3],
                                   const TC_DRAFT_settings_t& settings, void* drawingData) {
    return RenderText(origin, settings, drawingData,
                      [&](std::vector<std::string>& part) { part.swap(lines); });
}

void ANN_DISP_push_rotation_matrix(const TRIVEX_matrix_t& matrix, void* drawingData) {
    State& s = state();
    ANN_DISP_list_t::Shared push = shared(s, drawingData);
    push.frame = s.recorded.AddMatrix(matrix);
    s.combined.push_back(s.combined.empty() ? push.frame
                                            : s.recorded.AddMatrix(TRIVEX_multiply_matrices(
                                                  s.recorded.Matrix(s.combined.back()), matrix)));
    ++push.depth;
    s.recorded.Add(ANN_DISP_kind::PushRotation, push);
}

void ANN_DISP_pop_rotation_matrix(void* drawingData) {
    State& s = state();
    if (s.combined.empty()) {
        ERROR_internal(__FILE__, __LINE__, "rotation matrix popped with none pushed");
    }
    s.combined.pop_back();
    s.recorded.Add(ANN_DISP_kind::PopRotation, shared(s, drawingData));
}

void ANN_DISP_list_t::Add(ANN_DISP_kind kind, const Shared& shared) {
    m_calls.push_back({kind, shared.depth, shared.pen, shared.drawingData, shared.frame, 0});
}

void ANN_DISP_list_t::AddLine(const Shared& shared, const Orvik::Math::Point3& start,
                              const Orvik::Math::Point3& end) {
    m_calls.push_back({ANN_DISP_kind::Line, shared.depth, shared.pen, shared.drawingData,
                       shared.frame, static_cast<std::uint32_t>(m_lines.size())});
    m_lines.push_back({start, end});
}

namespace {

// Room a part taken back may hold beyond twice what its lines held: more goes when the part is
// taken again. Its room passes to the next text recorded there and, by an exchange, on to the
// text after that, so a long text's room would otherwise reach one more part each drawing.
constexpr std::size_t kSpareRoom = 256;

bool HoldsSpareRoom(const std::vector<std::string>& lines) {
    std::size_t room = lines.capacity() * sizeof(std::string);
    std::size_t held = lines.size() * sizeof(std::string);
    for (const std::string& line : lines) {
        room += line.capacity();
        held += line.size();
    }
    return room > 2 * held + kSpareRoom;
}

}  // namespace

ANN_DISP_list_t::Text& ANN_DISP_list_t::NextText() {
    if (m_textCount == m_texts.size()) return m_texts.emplace_back();
    Text& part = m_texts[m_textCount];
    if (HoldsSpareRoom(part.lines)) std::vector<std::string>().swap(part.lines);
    return part;
}

void ANN_DISP_list_t::AddText(const Shared& shared) {
    // Filled through NextText already: asked again, the part's room would be weighed as spare.
    if (m_textCount == m_texts.size()) m_texts.emplace_back();
    m_calls.push_back({ANN_DISP_kind::Text, shared.depth, shared.pen, shared.drawingData,
                       shared.frame, static_cast<std::uint32_t>(m_textCount)});
    ++m_textCount;
}

std::uint32_t ANN_DISP_list_t::AddMatrix(const TRIVEX_matrix_t& matrix) {
    m_matrices.push_back(matrix);
    return static_cast<std::uint32_t>(m_matrices.size() - 1);
}

void ANN_DISP_list_t::Truncate(std::size_t size, std::uint32_t inEffect) {
    if (size >= m_calls.size()) return;
    // Each part list ends where the first call taken back that has a part there began it.
    bool lines = false;
    bool texts = false;
    bool matrices = false;
    for (std::size_t i = size; i < m_calls.size() && !(lines && texts && matrices); ++i) {
        const Call& call = m_calls[i];
        if (call.kind == ANN_DISP_kind::Line && !lines) {
            m_lines.resize(call.part);
            lines = true;
        } else if (call.kind == ANN_DISP_kind::Text && !texts) {
            m_textCount = call.part;  // the parts stay, for their room
            texts = true;
        } else if (call.kind == ANN_DISP_kind::PushRotation && !matrices) {
            m_matrices.resize(std::max(call.frame, inEffect));
            matrices = true;
        }
    }
    m_calls.resize(size);
}

const std::vector<std::string>& ANN_DISP_call_t::text() const {
    static const std::vector<std::string> none;
    return kind == ANN_DISP_kind::Text ? m_list->m_texts[m_part].lines : none;
}

const TC_DRAFT_settings_t& ANN_DISP_call_t::settings() const {
    static const TC_DRAFT_settings_t none;
    return kind == ANN_DISP_kind::Text ? m_list->m_texts[m_part].settings : none;
}

const ANN_DISP_list_t& ANN_DISP_recorded_for_test() { return state().recorded; }

void ANN_DISP_take_back_recorded(std::size_t size) {
    State& s = state();
    s.recorded.Truncate(size, s.combined.empty() ? 1 : s.combined.back() + 1);
}

void ANN_DISP_set_render_status_for_test(int status) { state().renderStatus = status; }
