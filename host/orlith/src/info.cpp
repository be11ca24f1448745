/*
 * Text lines are gathered in a record that the caller allocates, fills and frees, and listing the
 * record copies its lines to the end of one listing shared by the whole process. The add functions
 * turn their values into text at once and go through one helper, so lines keep the order of the
 * calls. The shared listing outlives the records and is emptied by a session reset, which leaves
 * records still held by callers alone.
 */
#include "orlith/info.hpp"

#include "zentrak/format.hpp"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "zentrak/error.hpp"
#include "zentrak/format.hpp"
#include "zentrak/session.hpp"

struct ANNOT_INFO_data_t {
    std::vector<ANNOT_INFO_line_t> lines;
};

namespace {

// The function-local static is built on first use, so the listing does not depend on the order in
// which source files initialise their globals.
std::vector<ANNOT_INFO_line_t>& listingWindow() {
    static std::vector<ANNOT_INFO_line_t> lines;
    return lines;
}

void resetListing() { listingWindow().clear(); }

// The comma expression runs the registration while globals are initialised, and the bool exists
// only to give it a place to run.
[[maybe_unused]] const bool registered = (Orvik::Host::AddSessionReset(&resetListing), true);

// Keeps six significant digits, not six decimals: 0.1 gives "0.1" and 1234567.0 gives
// "1.23457e+06".
std::string number(double value) { return Orvik::Text::FormatC("%.6g", value); }

void add(ANNOT_INFO_data_t* data, ANNOT_INFO_line_kind kind, int level, const char* label,
         std::string value) {
    if (!data) ERROR_internal(__FILE__, __LINE__, "information line added to no record");
    // A null label is stored as an empty string, since building a std::string from a null pointer
    // is undefined.
    data->lines.push_back({kind, level, label ? label : "", std::move(value)});
}

}  // namespace

ANNOT_INFO_data_t* ANNOT_INFO_allocate_data() { return new ANNOT_INFO_data_t; }

void ANNOT_INFO_add_info_string(ANNOT_INFO_data_t* data, int level, const char* label,
                                const char* value) {
    add(data, ANNOT_INFO_line_kind::Value, level, label, value ? value : "");
}

void ANNOT_INFO_add_info_integer(ANNOT_INFO_data_t* data, int level, const char* label, int value) {
    add(data, ANNOT_INFO_line_kind::Value, level, label, std::to_string(value));
}

void ANNOT_INFO_add_info_double(ANNOT_INFO_data_t* data, int level, const char* label,
                                double value) {
    add(data, ANNOT_INFO_line_kind::Value, level, label, number(value));
}

void ANNOT_INFO_add_info_point(ANNOT_INFO_data_t* data, int level, const char* label,
                               const Orvik::Math::Point3& value) {
    add(data, ANNOT_INFO_line_kind::Value, level, label,
        number(value.x) + ", " + number(value.y) + ", " + number(value.z));
}

void ANNOT_INFO_add_title(ANNOT_INFO_data_t* data, int level, const char* title) {
    // The title text travels in the label field and the value stays empty.
    add(data, ANNOT_INFO_line_kind::Title, level, title, {});
}

void ANNOT_INFO_add_blank_line(ANNOT_INFO_data_t* data) {
    add(data, ANNOT_INFO_line_kind::Blank, 0, nullptr, {});
}

void ANNOT_INFO_process_to_listing_window(const ANNOT_INFO_data_t* data) {
    if (!data) ERROR_internal(__FILE__, __LINE__, "no information record to list");
    // Lines are copied, so the record may be freed straight afterwards; listing the same record
    // twice appends its lines twice.
    listingWindow().insert(listingWindow().end(), data->lines.begin(), data->lines.end());
}

void ANNOT_INFO_free_data(ANNOT_INFO_data_t* data) { delete data; }

const std::vector<ANNOT_INFO_line_t>& ANNOT_INFO_listing_for_test() { return listingWindow(); }
