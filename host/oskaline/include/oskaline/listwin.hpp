#pragma once
// The listing window: a device that is opened, written line by line and closed. The stand-in
// keeps the lines written in this session for tests to read.
#include <string>
#include <vector>

inline constexpr int BASE_LISTWIN_ERR_NOT_OPEN = 650101;

// Opening an open window keeps it open; closing counts down to the matching open.
void BASE_LISTWIN_open_device();
void BASE_LISTWIN_close_device();
bool BASE_LISTWIN_is_open();
// The line as it stands: no format is applied to it. Writing to a closed window raises
// BASE_LISTWIN_ERR_NOT_OPEN.
void base_ListWin_OutputLine(const char* line);

const std::vector<std::string>& BASE_LISTWIN_lines_for_test();
