#pragma once
#include <string>
#include <vector>

#include "trivex/math.hpp"

// Information listings: lines gathered in a record, then written to the listing window. The
// stand-in's listing window is a session list of lines that tests read. Numbers are written with
// up to six significant digits ("%.6g"), points as "x, y, z". Labels and values pass as they
// stand, message references ("##" and digits) included.

struct ANNOT_INFO_data_t;

enum class ANNOT_INFO_line_kind { Value, Title, Blank };

struct ANNOT_INFO_line_t {
    ANNOT_INFO_line_kind kind = ANNOT_INFO_line_kind::Value;
    int level = 0;
    std::string label;
    std::string value;
};

ANNOT_INFO_data_t* ANNOT_INFO_allocate_data();
void ANNOT_INFO_add_info_string(ANNOT_INFO_data_t* data, int level, const char* label,
                                const char* value);
void ANNOT_INFO_add_info_integer(ANNOT_INFO_data_t* data, int level, const char* label, int value);
void ANNOT_INFO_add_info_double(ANNOT_INFO_data_t* data, int level, const char* label,
                                double value);
void ANNOT_INFO_add_info_point(ANNOT_INFO_data_t* data, int level, const char* label,
                               const Orvik::Math::Point3& value);
void ANNOT_INFO_add_title(ANNOT_INFO_data_t* data, int level, const char* title);
void ANNOT_INFO_add_blank_line(ANNOT_INFO_data_t* data);
// Appends the record's lines to the listing window; the record keeps them.
void ANNOT_INFO_process_to_listing_window(const ANNOT_INFO_data_t* data);
// Null is allowed.
void ANNOT_INFO_free_data(ANNOT_INFO_data_t* data);

const std::vector<ANNOT_INFO_line_t>& ANNOT_INFO_listing_for_test();
