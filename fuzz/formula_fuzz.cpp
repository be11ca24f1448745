// Formula texts through the expression service: made, valued and deleted, or refused; never a
// crash, whatever the length or nesting.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hostrel/expression.hpp"
#include "hostrel/part.hpp"
#include "zentrak/session.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Orvik::Host::ResetSession();
    const Tag part = PART_create_part("formula", 1);
    Tag named = NULL_TAG;
    EXP_create_system_exp(part, "p1=2.5", &named);  // a name the formula may use
    std::string definition = "f=";
    definition.append(reinterpret_cast<const char*>(data), size);
    Tag expression = NULL_TAG;
    if (EXP_create_system_exp(part, definition.c_str(), &expression) == EXP_OK) {
        double value = 0;
        EXP_zvq_ask_value_of_exp(expression, 1, &value);
        EXP_delete_exp(expression);
    }
    return 0;
}
