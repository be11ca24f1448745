#include "hostrel/expression.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "zentrak/session.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Orvik {

constinit OM::ClassId EXP_expressionClassId = 0;
constinit OM::AttributeId EXP_expression::nameAttId{};
constinit OM::AttributeId EXP_expression::formulaAttId{};

namespace {

// (part, name) -> expression, kept by Define and destroy.
std::map<std::pair<Tag, std::string>, Tag>& Names() {
    static std::map<std::pair<Tag, std::string>, Tag> names;
    return names;
}
int& ValueQueryError() {
    static int error = 0;
    return error;
}
[[maybe_unused]] const bool reset = (Host::AddSessionReset([] {
                                         Names().clear();
                                         ValueQueryError() = 0;
                                     }),
                                     true);

OM::Object* CreateExpression(void* memory, int value, void* pointer) {
    return memory ? new (memory) EXP_expression(value, pointer) : nullptr;
}
std::uint64_t ExpressionSize(void*) { return sizeof(EXP_expression); }

// A parsed formula.
struct Node {
    enum Kind { Number, Name, Unary, Binary, Call } kind;
    double number = 0;
    std::string text;  // name, operator or function
    std::vector<std::unique_ptr<Node>> operands;
};
using NodePtr = std::unique_ptr<Node>;

class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    // The whole text as one expression, or nothing.
    NodePtr ParseAll() {
        NodePtr node = Sum();
        Blanks();
        return node && m_at == m_text.size() ? std::move(node) : nullptr;
    }

private:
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
    static NodePtr Make(Node::Kind kind, std::string text, NodePtr a, NodePtr b = nullptr) {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->text = std::move(text);
        if (a) node->operands.push_back(std::move(a));
        if (b) node->operands.push_back(std::move(b));
        return node;
    }
    NodePtr Sum() {
        NodePtr left = Product();
        while (left) {
            if (Take('+')) left = Binary("+", std::move(left), Product());
            else if (Take('-')) left = Binary("-", std::move(left), Product());
            else break;
        }
        return left;
    }
    NodePtr Product() {
        NodePtr left = Unary();
        while (left) {
            if (Take('*')) left = Binary("*", std::move(left), Unary());
            else if (Take('/')) left = Binary("/", std::move(left), Unary());
            else break;
        }
        return left;
    }
    // A leading sign binds looser than a power: -2^2 is -4, and 2^-1 is 0.5.
    NodePtr Unary() {
        if (Take('-')) {
            NodePtr operand = Unary();
            return operand ? Make(Node::Unary, "-", std::move(operand)) : nullptr;
        }
        if (Take('+')) return Unary();
        return Power();
    }
    NodePtr Power() {  // right-associative
        NodePtr base = Primary();
        if (base && Take('^')) return Binary("^", std::move(base), Unary());
        return base;
    }
    static NodePtr Binary(const char* op, NodePtr a, NodePtr b) {
        return a && b ? Make(Node::Binary, op, std::move(a), std::move(b)) : nullptr;
    }
    NodePtr Primary() {
        Blanks();
        if (m_at >= m_text.size()) return nullptr;
        if (Take('(')) {
            NodePtr inner = Sum();
            return inner && Take(')') ? std::move(inner) : nullptr;
        }
        const unsigned char c = static_cast<unsigned char>(m_text[m_at]);
        if (std::isdigit(c) || c == '.') return NumberLiteral();
        if (std::isalpha(c) || c == '_') return NameOrCall();
        return nullptr;
    }
    NodePtr NumberLiteral() {
        const std::size_t start = m_at;
        while (m_at < m_text.size() && (std::isdigit(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '.')) ++m_at;
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            std::size_t exponent = m_at + 1;
            if (exponent < m_text.size() && (m_text[exponent] == '+' || m_text[exponent] == '-')) ++exponent;
            if (exponent < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[exponent]))) {
                m_at = exponent;
                while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at]))) ++m_at;
            }
        }
        const std::string literal(m_text.substr(start, m_at - start));
        if (std::count(literal.begin(), literal.end(), '.') > 1 || literal == ".") return nullptr;
        auto node = std::make_unique<Node>();
        node->kind = Node::Number;
        node->number = std::strtod(literal.c_str(), nullptr);
        return node;
    }
    NodePtr NameOrCall() {
        const std::size_t start = m_at;
        while (m_at < m_text.size() &&
               (std::isalnum(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '_'))
            ++m_at;
        std::string name(m_text.substr(start, m_at - start));
        if (!Take('(')) return Make(Node::Name, std::move(name), nullptr);
        auto call = Make(Node::Call, std::move(name), nullptr);
        if (Take(')')) return call;
        do {
            NodePtr argument = Sum();
            if (!argument) return nullptr;
            call->operands.push_back(std::move(argument));
        } while (Take(','));
        return Take(')') ? std::move(call) : nullptr;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

std::optional<double> CallFunction(const std::string& name, const std::vector<double>& args) {
    using Unary = double (*)(double);
    static const std::map<std::string, Unary> unary{
        {"sin", [](double x) { return std::sin(x * std::numbers::pi / 180.0); }},  // degrees, as the host takes angles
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
        for (double arg : args) result = name == "min" ? std::min(result, arg) : std::max(result, arg);
        return result;
    }
    if (name == "atan2" && args.size() == 2) return std::atan2(args[0], args[1]) * 180.0 / std::numbers::pi;
    return std::nullopt;
}

class Evaluator {
public:
    explicit Evaluator(Tag part) : m_part(part) {}

    std::optional<double> Value(const EXP_expression* expression) {
        if (!m_visiting.insert(expression->GetTag()).second) return std::nullopt;  // a cycle
        NodePtr tree = Parser(expression->GetFormula()).ParseAll();
        std::optional<double> value = tree ? Value(*tree) : std::nullopt;
        m_visiting.erase(expression->GetTag());
        if (value && !std::isfinite(*value)) return std::nullopt;
        return value;
    }

private:
    std::optional<double> Value(const Node& node) {
        switch (node.kind) {
            case Node::Number: return node.number;
            case Node::Name: {
                auto* other = dynamic_cast<EXP_expression*>(
                    TAG_ask_pointer_of_tag(EXP_ask_exp_tag_of_var(m_part, node.text.c_str())));
                return other ? Value(other) : std::nullopt;
            }
            case Node::Unary: {
                auto operand = Value(*node.operands[0]);
                return operand ? std::optional<double>(-*operand) : std::nullopt;
            }
            case Node::Binary: {
                auto a = Value(*node.operands[0]);
                auto b = Value(*node.operands[1]);
                if (!a || !b) return std::nullopt;
                switch (node.text[0]) {
                    case '+': return *a + *b;
                    case '-': return *a - *b;
                    case '*': return *a * *b;
                    case '/': return *b == 0 ? std::nullopt : std::optional<double>(*a / *b);
                    default: return std::pow(*a, *b);
                }
            }
            case Node::Call: {
                std::vector<double> args;
                for (const auto& operand : node.operands) {
                    auto value = Value(*operand);
                    if (!value) return std::nullopt;
                    args.push_back(*value);
                }
                return CallFunction(node.text, args);
            }
        }
        return std::nullopt;
    }

    Tag m_part;
    std::unordered_set<Tag> m_visiting;
};

bool IsName(std::string_view name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

void EXP_expression::Define(const std::string& newName, const std::string& newFormula) {
    Names().erase({GetOwningPart(), name});
    OM::Store::Value(this, nameAttId, name, newName);
    OM::Store::Value(this, formulaAttId, formula, newFormula);
    Names()[{GetOwningPart(), name}] = GetTag();
}

void EXP_expression::destroy() {
    auto found = Names().find({GetOwningPart(), name});
    if (found != Names().end() && found->second == GetTag()) Names().erase(found);
}

const OM::ClassAttributeStruct* EXP_expression::AttributeTable() {
    static const OM::ClassAttributeStruct table[] = {
        OM::HostAttribute(&EXP_expressionClassId, &nameAttId, "name", 1001, offsetof(EXP_expression, name),
                          OM::TypeWord(OM::TYPE_STRING), OM::STORAGE_STRING | OM::STORAGE_VARIABLE),
        OM::HostAttribute(&EXP_expressionClassId, &formulaAttId, "formula", 1002,
                          offsetof(EXP_expression, formula), OM::TypeWord(OM::TYPE_STRING),
                          OM::STORAGE_STRING | OM::STORAGE_VARIABLE),
    };
    return table;
}

OM::ClassRegistrant* EXP_expression::Register() {
    return new OM::ClassRegistrant("Orvik::EXP_expression", 0, nullptr, EXP_expressionClassId, 1000,
                                   OM::CLASS_ORDINARY, 2, AttributeTable(), "Orvik::OM::StorableObject",
                                   "Orvik::EXP", 0, nullptr, 1, &CreateExpression, &ExpressionSize,
                                   nullptr, nullptr);
}

namespace {
struct ExpressionRegistration {
    OM::ClassRegistrant* holder = EXP_expression::Register();
    ~ExpressionRegistration() { OM::ClassRegistrant::Destroy(holder); }
} registration;
}  // namespace

}  // namespace Orvik

#pragma GCC diagnostic pop

using Orvik::EXP_expression;

int EXP_create_system_exp(Tag part, const char* definition, Tag* expression) {
    if (expression) *expression = NULL_TAG;
    if (part == NULL_TAG || !TAG_ask_pointer_of_tag(part)) return EXP_ERR_NO_PART;
    const std::string_view text = definition ? definition : "";
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return EXP_ERR_SYNTAX;
    const std::string name(Orvik::Trim(text.substr(0, equals)));
    const std::string formula(Orvik::Trim(text.substr(equals + 1)));
    if (!Orvik::IsName(name) || !Orvik::Parser(formula).ParseAll()) return EXP_ERR_SYNTAX;
    if (EXP_ask_exp_tag_of_var(part, name.c_str())) return EXP_ERR_NAME_IN_USE;
    const Orvik::OM::CreationPartScope scope(part);
    auto* created = static_cast<EXP_expression*>(
        Orvik::OM::ObjectFactory::CreateObject(Orvik::EXP_expressionClassId, 1, nullptr));
    created->Define(name, formula);
    if (expression) *expression = created->GetTag();
    return EXP_OK;
}

int EXP_zvq_ask_value_of_exp(Tag expression, int, double* value) {
    if (const int error = Orvik::ValueQueryError())
        GM_RAISE(error, "value of expression %u asked", static_cast<unsigned>(expression));
    auto* object = dynamic_cast<EXP_expression*>(TAG_ask_pointer_of_tag(expression));
    if (!object) return EXP_ERR_NO_VALUE;
    std::optional<double> result = Orvik::Evaluator(object->GetOwningPart()).Value(object);
    if (!result) return EXP_ERR_NO_VALUE;
    if (value) *value = *result;
    return EXP_OK;
}

void EXP_raise_on_value_query_for_test(int error) { Orvik::ValueQueryError() = error; }

void EXP_delete_exp(Tag expression) {
    if (dynamic_cast<EXP_expression*>(TAG_ask_pointer_of_tag(expression))) OM_delete_object(expression);
}

Tag EXP_ask_exp_tag_of_var(Tag part, const char* name) {
    auto& names = Orvik::Names();
    auto found = names.find({part, name ? name : ""});
    if (found == names.end()) return NULL_TAG;
    // An undo may have taken the expression away.
    auto* object = dynamic_cast<EXP_expression*>(TAG_ask_pointer_of_tag(found->second));
    return object && object->GetName() == found->first.second ? found->second : NULL_TAG;
}
