#pragma once
// The table library's functions the annotation library calls back, handed over once at start-up.
#include <unordered_set>

#include "zentrak/tag.hpp"

struct ANN_REG_gridmark_functions_t {
    // Whether a parts list shows the section.
    bool (*is_part_list_section)(Tag section);
    // Every section of the table of the given section; answers their count.
    int (*get_all_sections)(Tag section, std::unordered_set<Tag>& sections);
};

// A later record replaces the earlier one; the record is copied.
void ANN_REG_register_gridmark_functions(const ANN_REG_gridmark_functions_t* functions);
// Null before any record was handed over in this session.
const ANN_REG_gridmark_functions_t* ANN_REG_ask_gridmark_functions();
