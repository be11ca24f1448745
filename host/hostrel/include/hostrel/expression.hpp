#pragma once
// The host's expressions: named formulas of a part, evaluated on demand. A formula is numbers,
// + - * / ^, parentheses, the functions below and the names of other expressions of the part.
// Formulas come from outside: one longer than 8192 bytes, or nesting parentheses, signs, powers
// and calls more than 64 deep, does not parse; a chain of more than 64 expressions naming each
// other has no value. Nothing about a formula recurses with its length.
#include <string>

#include "zentrak/om.hpp"

namespace Orvik {

extern OM::ClassId EXP_expressionClassId;

// What every kind of expression answers.
class EXP_generic : public OM::StorableObject {
public:
    using OM::StorableObject::StorableObject;
    // The left-hand side of the definition: the name the expression defines.
    virtual std::string GetLHS() const = 0;
};

class EXP_expression : public EXP_generic {
public:
    EXP_expression(int value, void* pointer) : EXP_generic(value, pointer) {}
    std::string GetLHS() const override { return name; }
    static OM::AttributeId nameAttId;
    static OM::AttributeId formulaAttId;
    static OM::ClassRegistrant* Register();
    const std::string& GetName() const { return name; }
    const std::string& GetFormula() const { return formula; }
    void Define(const std::string& newName, const std::string& newFormula);
    void destroy() override;
    // A loaded expression is found by its name like a new one.
    void post_load() override;

private:
    static const OM::ClassAttributeStruct* AttributeTable();
    std::string name;
    std::string formula;
};

}  // namespace Orvik

// Results of the expression services.
inline constexpr int EXP_OK = 0;
inline constexpr int EXP_ERR_SYNTAX = 710001;  // not "name=formula", or the formula does not parse
inline constexpr int EXP_ERR_NAME_IN_USE =
    710002;                                      // the part already has an expression of that name
inline constexpr int EXP_ERR_NO_VALUE = 710003;  // unknown name, cycle, or no finite value
inline constexpr int EXP_ERR_NO_PART = 710004;

// Creates "name=formula" in the part. The formula is checked when it is made.
int EXP_create_system_exp(Tag part, const char* definition, Tag* expression);
// The value; the units option (1: in the part's units) changes nothing for unitless formulas.
int EXP_zvq_ask_value_of_exp(Tag expression, int unitsOption, double* value);
void EXP_delete_exp(Tag expression);
// While not 0, every value query raises this error instead of answering (for tests of callers).
void EXP_raise_on_value_query_for_test(int error);
// The expression of that name in the part, or 0.
Tag EXP_ask_exp_tag_of_var(Tag part, const char* name);
