#pragma once
#include <string>
#include <vector>

#include "kandor/classes.hpp"

// API printing: a client's print functions write an object's properties into the autotest
// listing through the JAM_test_print_* calls, one line each.

namespace Orvik::JAM {

class Autotest {
public:
    // Whether a class's properties are printed; off for every class at a host start.
    static bool APIPrintEnabled(const char* className);
    static void SetAPIPrintEnabled(const char* className, bool enabled);
    // 1: objects print their sub-objects too. 0 at a host start.
    static int m_subobjectNesting;
    // Prints the object through the print function of its class; false when it has none.
    static bool PrintObject(const char* className, Tag object, const char* label, int indent);
    static const std::vector<std::string>& Listing();
    static void ClearListing();
};

}  // namespace Orvik::JAM

// Readers are a class's unjournalled getters: status 0 and the value, or a status that is printed.
using JAM_int_reader_t = int (*)(Tag object, int* value);
using JAM_double_reader_t = int (*)(Tag object, double* value);
using JAM_logical_reader_t = int (*)(Tag object, bool* value);
// The text is the caller's: the printer frees it.
using JAM_text_reader_t = int (*)(Tag object, TEXT_s** value);

void JAM_test_print_tag_start(Tag object, const char* label, int indent);
void JAM_test_print_tag_end();
void JAM_test_print_enum_prop(const char* getter, Tag object, JAM_enum_t enumeration,
                              JAM_int_reader_t reader, const char* valueName, const char* enumName);
void JAM_test_print_int_prop(const char* getter, Tag object, JAM_int_reader_t reader,
                             const char* valueName);
void JAM_test_print_double_prop(const char* getter, Tag object, JAM_double_reader_t reader,
                                const char* valueName);
void JAM_test_print_logical_prop(const char* getter, Tag object, JAM_logical_reader_t reader,
                                 const char* valueName);
void JAM_test_print_text_prop(const char* getter, Tag object, JAM_text_reader_t reader,
                              const char* valueName);
void JAM_test_print_subobjects_of_object(const Tag* object, const char* label, int flags);
void JAM_test_print_tag_of_class(Tag object, const char* className, const char* label, int flags);
void JAM_test_print_call_custom_print_fn(const Tag* object, const char* label,
                                         const char* className);
