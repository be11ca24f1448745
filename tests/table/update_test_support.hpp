/*
 * Listens to four table and cell reasons while it lives and turns them into words that a test can
 * compare as one list. The constructor names the grid's cells and registers Record; the destructor
 * removes it again. Create the log after the grid and before the update to be watched.
 */
#pragma once
// Records the table and cell reasons fired during an update, in order.
#include <map>
#include <string>
#include <vector>

#include "table/no/ind/tabnot_module.hpp"
#include "table/rowcol_grid.hpp"
#include "zentrak/callback.hpp"

namespace UpdateTest {

class ReasonLog {
public:
    // Cells are named "cell r,c" by their place in the grid's body rows.
    explicit ReasonLog(const RowColTest::Grid& grid) {
        for (std::size_t r = 0; r < grid.rows.size(); ++r)
            for (std::size_t c = 0; c < grid.cols.size(); ++c)
                names[grid.cell(static_cast<int>(r), static_cast<int>(c))] =
                    std::to_string(r) + "," + std::to_string(c);
        for (const auto& [reason, word] : kWords) {
            handles.push_back(
                CALLBACK_add_function(TABNOT_ask_callback_reason(reason), &Record, this));
            // Keyed by the number that Record is called with, not by the table module's own
            // reason.
            words[TABNOT_ask_callback_reason(reason)] = word;
        }
    }
    ~ReasonLog() {
        for (const CALLBACK_handle_t handle : handles) CALLBACK_remove_function(handle);
    }
    // The callbacks hold this object's address, and a copy would remove the same handles a second
    // time.
    ReasonLog(const ReasonLog&) = delete;
    ReasonLog& operator=(const ReasonLog&) = delete;
    std::vector<std::string> events;

private:
    static constexpr std::pair<int, const char*> kWords[] = {
        {TABNOT_pre_update_reason, "pre"},
        {TABNOT_post_update_reason, "post"},
        {TABNOT_cell_pre_update_reason, "cell"},
        {TABNOT_cell_post_log_reason, "logged"},
    };
    static int Record(int reason, void* data, void* self) {
        auto* log = static_cast<ReasonLog*>(self);
        std::string event = log->words[reason];
        // For a table reason data is no cell of the grid, so the search fails and the word stands
        // alone, as in "pre".
        const auto found = log->names.find(static_cast<Orvik::TABNOT_cell*>(data));
        if (found != log->names.end()) event += " " + found->second;
        log->events.push_back(event);
        return 0;
    }
    std::map<int, std::string> words;
    std::map<const void*, std::string> names;
    std::vector<CALLBACK_handle_t> handles;
};

inline void SetAutomaticUpdate(Orvik::TABNOT* table, bool on) {
    // Read before writing, so that the other preferences keep their values.
    Orvik::Table::Note::TabularNotePreferences prefs;
    table->AskPreferences(&prefs);
    prefs.automatic_update = on;
    table->SetPreferences(&prefs);
}

}  // namespace UpdateTest
