#include "hostrel/expression.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostrel/part.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/flat_index.hpp"
#include "zentrak/host_class.hpp"
#include "zentrak/session.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

constinit OM::ClassId EXP_expressionClassId = 0;
constinit OM::AttributeId EXP_expression::nameAttId{};
constinit OM::AttributeId EXP_expression::formulaAttId{};

namespace {

// Values by a tag and a text, by open addressing in one block at most half full: a look-up
// reads the slot its hash leads to, which holds the text beside the tag and the value, and no
// node of a list.
template <class Value>
class TextTable {
public:
    const Value* Find(Tag tag, std::string_view text) const {
        const std::size_t at = Position(tag, text, Hash(tag, text));
        return at == kNone ? nullptr : &m_slots[at].value;
    }
    void Set(Tag tag, std::string_view text, Value value) {
        const std::size_t hash = Hash(tag, text);
        if (const std::size_t at = Position(tag, text, hash); at != kNone) {
            m_slots[at].value = std::move(value);
            return;
        }
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        Place(Slot{hash, tag, true, std::move(value), std::string(text)});
        ++m_count;
    }
    void Erase(Tag tag, std::string_view text) {
        const std::size_t at = Position(tag, text, Hash(tag, text));
        if (at == kNone) return;
        const std::size_t mask = m_slots.size() - 1;
        OM::EraseSlot(
            m_slots, at, [](const Slot& slot) { return slot.used; },
            [mask](const Slot& slot) { return slot.hash & mask; });
        --m_count;
    }
    void Clear() {
        m_slots.clear();
        m_count = 0;
    }
    std::size_t Size() const { return m_count; }

private:
    struct Slot {
        std::size_t hash = 0;
        Tag tag = NULL_TAG;
        bool used = false;
        Value value{};
        std::string text;
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    static std::size_t Hash(Tag tag, std::string_view text) {
        return std::hash<std::string_view>{}(text)*31 + tag;
    }
    std::size_t Position(Tag tag, std::string_view text, std::size_t hash) const {
        if (m_slots.empty()) return kNone;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask; m_slots[i].used; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.hash == hash && slot.tag == tag && slot.text == text) return i;
        }
        return kNone;
    }
    void Place(Slot slot) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = slot.hash & mask;
        while (m_slots[i].used) i = (i + 1) & mask;
        m_slots[i] = std::move(slot);
    }
    void Grow() {
        std::vector<Slot> old(m_slots.empty() ? 16 : m_slots.size() * 2);
        old.swap(m_slots);
        for (Slot& slot : old)
            if (slot.used) Place(std::move(slot));
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

// (part, name) -> expression, kept by Define, post_load and destroy.
using NameTable = TextTable<Tag>;
NameTable& Names() {
    static NameTable names;
    return names;
}
// The expression of the tag, or null: the registered lineage mirrors the C++ one, so a passed
// class test makes the cast safe.
EXP_expression* ExpressionOfTag(Tag tag) {
    OM::Object* object = TAG_ask_pointer_of_tag(tag);
    return object && OM::IsSubClass(object->GetClassId(), EXP_expressionClassId)
               ? static_cast<EXP_expression*>(object)
               : nullptr;
}
int& ValueQueryError() {
    static int error = 0;
    return error;
}
struct Program;
// Formula text -> its program, or none when it does not parse: a formula is parsed when it is
// made and again for every value asked of it or of an expression naming it, while the text of
// the program does not change. Kept under the null tag.
using Programs = TextTable<std::shared_ptr<const Program>>;
Programs& ParsedFormulas() {
    static Programs programs;
    return programs;
}
[[maybe_unused]] const bool reset = (Host::AddSessionReset([] {
                                         Names().Clear();
                                         ParsedFormulas().Clear();
                                         ValueQueryError() = 0;
                                     }),
                                     true);

// A formula is compiled into a postfix program and run on a value stack: nothing about it
// (building, evaluating, freeing) recurses with the length of the text. The parser's own descent
// recurses only into parentheses, signs, powers and arguments, and stops at kMaxDepth.
constexpr std::size_t kMaxFormulaBytes = 8192;
constexpr int kMaxDepth = 64;
// Expressions naming expressions: a longer chain has no value.
constexpr std::size_t kMaxChain = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

struct Step {
    enum Kind : std::uint8_t {
        Number,
        Name,
        Negate,
        Add,
        Subtract,
        Multiply,
        Divide,
        Power,
        Call
    } kind;
    std::uint32_t arguments = 0;  // of a call
    double number = 0;
    std::string text;  // name or function
    std::string part;  // of a name in another part: the leaf of that part's file
};
struct Program {
    std::vector<Step> steps;
};

class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    // The whole text as one formula, or nothing (also beyond the bounds).
    std::optional<Program> ParseAll() {
        if (m_text.size() > kMaxFormulaBytes) return std::nullopt;
        if (!Sum()) return std::nullopt;
        Blanks();
        if (m_at != m_text.size()) return std::nullopt;
        return Program{std::move(m_program)};
    }

private:
    // Counts one level of nesting for as long as it lives.
    struct Level {
        explicit Level(int& depth) : m_depth(depth) { ++m_depth; }
        ~Level() { --m_depth; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        bool Deep() const { return m_depth > kMaxDepth; }
        int& m_depth;
    };

    void Blanks() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t')) ++m_at;
    }
    bool Take(char c) {
        Blanks();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    void Emit(Step::Kind kind) { m_program.push_back({kind, 0, 0, {}, {}}); }

    bool Sum() {
        if (!Product()) return false;
        for (;;) {
            if (Take('+')) {
                if (!Product()) return false;
                Emit(Step::Add);
            } else if (Take('-')) {
                if (!Product()) return false;
                Emit(Step::Subtract);
            } else {
                return true;
            }
        }
    }
    bool Product() {
        if (!Unary()) return false;
        for (;;) {
            if (Take('*')) {
                if (!Unary()) return false;
                Emit(Step::Multiply);
            } else if (Take('/')) {
                if (!Unary()) return false;
                Emit(Step::Divide);
            } else {
                return true;
            }
        }
    }
    // A leading sign binds looser than a power: -2^2 is -4, and 2^-1 is 0.5. Every nesting
    // (parentheses, an argument, a sign, a power's exponent) passes here, so the depth is
    // counted here alone.
    bool Unary() {
        const Level level(m_depth);
        if (level.Deep()) return false;
        if (Take('-')) {
            if (!Unary()) return false;
            Emit(Step::Negate);
            return true;
        }
        if (Take('+')) return Unary();
        return Power();
    }
    bool Power() {  // right-associative
        if (!Primary()) return false;
        if (!Take('^')) return true;
        if (!Unary()) return false;
        Emit(Step::Power);
        return true;
    }
    bool Primary() {
        Blanks();
        if (m_at >= m_text.size()) return false;
        if (Take('(')) return Sum() && Take(')');
        const char c = m_text[m_at];
        if (IsDigit(c) || c == '.') return NumberLiteral();
        if (IsLetter(c)) return NameOrCall();
        if (c == '"') return OtherPartName();
        return false;
    }
    // "leaf"::name: the expression of that name in the part the leaf of whose file is given.
    bool OtherPartName() {
        const std::size_t close = m_text.find('"', m_at + 1);
        if (close == std::string_view::npos) return false;
        std::string leaf(m_text.substr(m_at + 1, close - m_at - 1));
        m_at = close + 1;
        if (m_text.substr(m_at, 2) != "::") return false;
        m_at += 2;
        if (m_at >= m_text.size() || !IsLetter(m_text[m_at])) return false;
        const std::size_t start = m_at;
        while (m_at < m_text.size() && (IsLetter(m_text[m_at]) || IsDigit(m_text[m_at]))) ++m_at;
        m_program.push_back(
            {Step::Name, 0, 0, std::string(m_text.substr(start, m_at - start)), std::move(leaf)});
        return true;
    }
    bool NumberLiteral() {
        const std::size_t start = m_at;
        while (m_at < m_text.size() && (IsDigit(m_text[m_at]) || m_text[m_at] == '.')) ++m_at;
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            std::size_t exponent = m_at + 1;
            if (exponent < m_text.size() && (m_text[exponent] == '+' || m_text[exponent] == '-'))
                ++exponent;
            if (exponent < m_text.size() && IsDigit(m_text[exponent])) {
                m_at = exponent;
                while (m_at < m_text.size() && IsDigit(m_text[m_at])) ++m_at;
            }
        }
        const std::string_view literal = m_text.substr(start, m_at - start);
        if (std::count(literal.begin(), literal.end(), '.') > 1 || literal == ".") return false;
        // from_chars wants a digit before the point.
        std::string digits = literal.front() == '.' ? "0" : "";
        digits += literal;
        double number = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (end != digits.data() + digits.size() ||
            (error != std::errc{} && error != std::errc::result_out_of_range))
            return false;
        if (error == std::errc::result_out_of_range)
            number = HUGE_VAL;  // no finite value, as strtod gave
        m_program.push_back({Step::Number, 0, number, {}, {}});
        return true;
    }
    bool NameOrCall() {
        const std::size_t start = m_at;
        while (m_at < m_text.size() && (IsLetter(m_text[m_at]) || IsDigit(m_text[m_at]))) ++m_at;
        std::string name(m_text.substr(start, m_at - start));
        if (!Take('(')) {
            m_program.push_back({Step::Name, 0, 0, std::move(name), {}});
            return true;
        }
        std::uint32_t arguments = 0;
        if (!Take(')')) {
            do {
                if (!Sum()) return false;
                ++arguments;
            } while (Take(','));
            if (!Take(')')) return false;
        }
        m_program.push_back({Step::Call, arguments, 0, std::move(name), {}});
        return true;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    int m_depth = 0;
    std::vector<Step> m_program;
};

// The program of the formula, or null when it does not parse. Kept for at most this many
// formulas; a full cache starts again.
constexpr std::size_t kMaxParsedFormulas = 4096;
std::shared_ptr<const Program> Parsed(std::string_view formula) {
    if (formula.size() > kMaxFormulaBytes) return nullptr;
    Programs& programs = ParsedFormulas();
    if (const auto* found = programs.Find(NULL_TAG, formula)) return *found;
    if (programs.Size() >= kMaxParsedFormulas) programs.Clear();
    std::optional<Program> program = Parser(formula).ParseAll();
    std::shared_ptr<const Program> parsed =
        program ? std::make_shared<const Program>(std::move(*program)) : nullptr;
    programs.Set(NULL_TAG, formula, parsed);
    return parsed;
}

std::optional<double> CallFunction(const std::string& name, std::span<const double> args) {
    using Unary = double (*)(double);
    static const std::map<std::string, Unary, std::less<>> unary{
        {"sin",
         [](double x) {
             return std::sin(x * std::numbers::pi / 180.0);
         }},  // degrees, as the host takes angles
        {"cos", [](double x) { return std::cos(x * std::numbers::pi / 180.0); }},
        {"tan", [](double x) { return std::tan(x * std::numbers::pi / 180.0); }},
        {"asin", [](double x) { return std::asin(x) * 180.0 / std::numbers::pi; }},
        {"acos", [](double x) { return std::acos(x) * 180.0 / std::numbers::pi; }},
        {"atan", [](double x) { return std::atan(x) * 180.0 / std::numbers::pi; }},
        {"sqrt", [](double x) { return std::sqrt(x); }},
        {"abs", [](double x) { return std::fabs(x); }},
        {"exp", [](double x) { return std::exp(x); }},
        {"ln", [](double x) { return std::log(x); }},
        {"log", [](double x) { return std::log10(x); }},
        {"ceiling", [](double x) { return std::ceil(x); }},
        {"floor", [](double x) { return std::floor(x); }},
        {"round", [](double x) { return std::round(x); }},
    };
    if (auto found = unary.find(name); found != unary.end())
        return args.size() == 1 ? std::optional<double>(found->second(args[0])) : std::nullopt;
    if (name == "pi" && args.empty()) return std::numbers::pi;
    if ((name == "min" || name == "max") && !args.empty()) {
        double result = args[0];
        for (double arg : args)
            result = name == "min" ? std::min(result, arg) : std::max(result, arg);
        return result;
    }
    if (name == "atan2" && args.size() == 2)
        return std::atan2(args[0], args[1]) * 180.0 / std::numbers::pi;
    return std::nullopt;
}

// The values of every program run, the innermost on top: one block for all the queries.
std::vector<double>& ValueStack() {
    static std::vector<double> stack;
    return stack;
}

class Evaluator {
public:
    std::optional<double> Value(const EXP_expression* expression) {
        if (m_depth >= kMaxChain) return std::nullopt;
        const Tag tag = expression->GetTag();
        if (std::find(m_visiting, m_visiting + m_depth, tag) != m_visiting + m_depth)
            return std::nullopt;  // a cycle
        m_visiting[m_depth++] = tag;
        const std::shared_ptr<const Program> program = Parsed(expression->GetFormula());
        std::optional<double> value =
            program ? Run(*program, expression->GetOwningPart()) : std::nullopt;
        --m_depth;
        if (value && !std::isfinite(*value)) return std::nullopt;
        return value;
    }

private:
    // Names are those of the part the formula belongs to; one of another part is found by the
    // part's name, which is the leaf of its file. The chain and cycle checks span parts.
    std::optional<double> Run(const Program& program, Tag part) {
        // This run's values lie above those of the runs it is nested in, and go with it on
        // every path.
        std::vector<double>& stack = ValueStack();
        const std::size_t base = stack.size();
        const struct Drop {
            std::vector<double>& stack;
            std::size_t base;
            ~Drop() { stack.resize(base); }
        } drop{stack, base};
        const auto Pop = [&] {
            const double top = stack.back();
            stack.pop_back();
            return top;
        };
        for (const Step& step : program.steps) {
            switch (step.kind) {
                case Step::Number: stack.push_back(step.number); break;
                case Step::Name: {
                    const EXP_expression* other = ExpressionOfTag(EXP_ask_exp_tag_of_var(
                        step.part.empty() ? part : PART_find_by_name(step.part.c_str()),
                        step.text.c_str()));
                    const std::optional<double> named = other ? Value(other) : std::nullopt;
                    if (!named) return std::nullopt;
                    stack.push_back(*named);
                    break;
                }
                case Step::Negate: stack.back() = -stack.back(); break;
                case Step::Call: {
                    const std::size_t first = stack.size() - step.arguments;
                    const std::optional<double> result =
                        CallFunction(step.text, std::span<const double>(stack).subspan(first));
                    if (!result) return std::nullopt;
                    stack.resize(first);
                    stack.push_back(*result);
                    break;
                }
                default: {
                    const double b = Pop();
                    const double a = Pop();
                    switch (step.kind) {
                        case Step::Add: stack.push_back(a + b); break;
                        case Step::Subtract: stack.push_back(a - b); break;
                        case Step::Multiply: stack.push_back(a * b); break;
                        case Step::Divide:
                            if (b == 0) return std::nullopt;
                            stack.push_back(a / b);
                            break;
                        default: stack.push_back(std::pow(a, b)); break;
                    }
                }
            }
        }
        return stack.size() == base + 1 ? std::optional<double>(stack.back()) : std::nullopt;
    }

    // The expressions being valued, outermost first: the first m_depth of them.
    Tag m_visiting[kMaxChain];
    std::size_t m_depth = 0;
};

bool IsName(std::string_view name) {
    if (name.empty() || !IsLetter(name[0])) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return IsLetter(c) || IsDigit(c); });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

void EXP_expression::Define(const std::string& newName, const std::string& newFormula) {
    Names().Erase(GetOwningPart(), name);
    OM::Store::Value(this, nameAttId, name, newName);
    OM::Store::Value(this, formulaAttId, formula, newFormula);
    Names().Set(GetOwningPart(), name, GetTag());
}

void EXP_expression::post_load() { Names().Set(GetOwningPart(), name, GetTag()); }

void EXP_expression::destroy() {
    const Tag* found = Names().Find(GetOwningPart(), name);
    if (found && *found == GetTag()) Names().Erase(GetOwningPart(), name);
}

const OM::ClassAttributeStruct* EXP_expression::AttributeTable() {
    static const OM::ClassAttributeStruct table[] = {
        OM::HostAttribute(&EXP_expressionClassId, &nameAttId, "name", 1001,
                          offsetof(EXP_expression, name), OM::TypeWord(OM::TYPE_STRING),
                          OM::STORAGE_STRING | OM::STORAGE_VARIABLE),
        OM::HostAttribute(&EXP_expressionClassId, &formulaAttId, "formula", 1002,
                          offsetof(EXP_expression, formula), OM::TypeWord(OM::TYPE_STRING),
                          OM::STORAGE_STRING | OM::STORAGE_VARIABLE),
    };
    return table;
}

OM::ClassRegistrant* EXP_expression::Register() {
    return OM::RegisterHostClass<EXP_expression>("Orvik::EXP_expression", EXP_expressionClassId,
                                                 1000, "Orvik::OM::StorableObject", "Orvik::EXP", 2,
                                                 AttributeTable());
}

namespace {
const OM::HostClassRegistrations registration{EXP_expression::Register()};
}  // namespace

}  // namespace Orvik

#pragma GCC diagnostic pop

using Orvik::EXP_expression;

int EXP_create_system_exp(Tag part, const char* definition, Tag* expression) {
    if (expression) *expression = NULL_TAG;
    if (Orvik::Host::FaultDue(Orvik::Host::Service::Expression))
        return Orvik::Host::HOST_ERR_INJECTED_FAULT;
    if (part == NULL_TAG || !TAG_ask_pointer_of_tag(part)) return EXP_ERR_NO_PART;
    const std::string_view text = definition ? definition : "";
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return EXP_ERR_SYNTAX;
    const std::string name(Orvik::Trim(text.substr(0, equals)));
    const std::string formula(Orvik::Trim(text.substr(equals + 1)));
    if (!Orvik::IsName(name) || !Orvik::Parsed(formula)) return EXP_ERR_SYNTAX;
    if (EXP_ask_exp_tag_of_var(part, name.c_str())) return EXP_ERR_NAME_IN_USE;
    const Orvik::OM::CreationPartScope scope(part);
    auto* created = static_cast<EXP_expression*>(
        Orvik::OM::ObjectFactory::CreateObject(Orvik::EXP_expressionClassId, 1, nullptr));
    created->Define(name, formula);
    if (expression) *expression = created->GetTag();
    return EXP_OK;
}

int EXP_zvq_ask_value_of_exp(Tag expression, int, double* value) {
    if (Orvik::Host::FaultDue(Orvik::Host::Service::Expression))
        return Orvik::Host::HOST_ERR_INJECTED_FAULT;
    if (const int error = Orvik::ValueQueryError())
        GM_RAISE(error, "value of expression %u asked", static_cast<unsigned>(expression));
    const EXP_expression* object = Orvik::ExpressionOfTag(expression);
    if (!object) return EXP_ERR_NO_VALUE;
    std::optional<double> result = Orvik::Evaluator().Value(object);
    if (!result) return EXP_ERR_NO_VALUE;
    if (value) *value = *result;
    return EXP_OK;
}

void EXP_raise_on_value_query_for_test(int error) { Orvik::ValueQueryError() = error; }

void EXP_delete_exp(Tag expression) {
    if (Orvik::ExpressionOfTag(expression)) OM_delete_object(expression);
}

Tag EXP_ask_exp_tag_of_var(Tag part, const char* name) {
    const std::string_view asked = name ? name : "";
    const Tag* found = Orvik::Names().Find(part, asked);
    if (!found) return NULL_TAG;
    // An undo may have taken the expression away.
    const EXP_expression* object = Orvik::ExpressionOfTag(*found);
    return object && object->GetName() == asked ? *found : NULL_TAG;
}
