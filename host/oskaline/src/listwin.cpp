/*
 * Keeps the listing window as an open count plus the lines written, both held in one session state
 * that a reset replaces. Writing needs a count above zero; closing leaves the lines readable.
 */
#include "oskaline/listwin.hpp"

#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

namespace {

struct Window {
    int opened = 0;
    std::vector<std::string> lines;
};
Window& W() {
    static Window window;
    return window;
}
[[maybe_unused]] const bool reset = (Orvik::Host::AddSessionReset([] { W() = Window{}; }), true);

}  // namespace

void BASE_LISTWIN_open_device() { ++W().opened; }

void BASE_LISTWIN_close_device() {
    // Stopping at zero means an extra close cannot cancel a later open.
    if (W().opened > 0) --W().opened;
}

bool BASE_LISTWIN_is_open() { return W().opened > 0; }

void base_ListWin_OutputLine(const char* line) {
    if (!BASE_LISTWIN_is_open())
        GM_RAISE(BASE_LISTWIN_ERR_NOT_OPEN, "the listing window is not open");
    // A null line is kept as an empty one.
    W().lines.emplace_back(line ? line : "");
}

const std::vector<std::string>& BASE_LISTWIN_lines_for_test() { return W().lines; }
