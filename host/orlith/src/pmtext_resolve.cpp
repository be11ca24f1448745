#include "orlith/pmtext_resolve.hpp"
#include "orlith/pmtext_associativity.hpp"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "hostrel/entity.hpp"
#include "hostrel/expression.hpp"
#include "hostrel/user_attributes.hpp"
#include "orlith/annotation.hpp"
#include "zentrak/callback.hpp"
#include "zentrak/format.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace Orvik {
namespace {

constexpr std::string_view kDefaultNamePrefix = "PMTEXT_";

// The tag whose default name ("PMTEXT_<tag>", as AssignName writes it) the name is; none for
// any other name.
std::optional<Tag> DefaultNameTag(std::string_view name) {
    if (!name.starts_with(kDefaultNamePrefix)) return std::nullopt;
    const std::string_view digits = name.substr(kDefaultNamePrefix.size());
    // std::to_string writes no sign and no leading zero.
    if (digits.empty() || (digits[0] == '0' && digits.size() > 1)) return std::nullopt;
    Tag tag = NULL_TAG;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), tag);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return tag;
}

// The text of the tag when it is a live parametric text that carries the name.
const PMTEXT* Carrying(Tag tag, std::string_view name) {
    const auto* text = dynamic_cast<const PMTEXT*>(TAG_ask_pointer_of_tag(tag));
    return text && text->GetName() == name ? text : nullptr;
}

// What a name finds in a part: the text that was last given it there, when that text is live
// and still carries it. A text's own default name is not kept: the lookup finds the text by
// the tag the name holds, unless a later claim by another text stands in the table. Kept are
// the other names a text carries, and a claim on another text's default name while that text
// may answer it (even once the claimant gave the name up: the name then finds nothing). An
// entry goes when its text gives the name up or is destroyed, never when it is deleted: undo
// brings a deleted text back with its name.
class NameTable {
public:
    Tag Find(Tag part, std::string_view name) const {
        if (!m_entries.empty()) {
            const auto found = m_entries.find(View{part, name});
            if (found != m_entries.end())
                return Carrying(found->second.text, name) ? found->second.text : NULL_TAG;
        }
        const auto tag = DefaultNameTag(name);
        const PMTEXT* text = tag ? Carrying(*tag, name) : nullptr;
        return text && text->GetOwningPart() == part ? *tag : NULL_TAG;
    }
    void Claim(Tag part, std::string_view name, Tag text) {
        const auto owner = DefaultNameTag(name);
        if (owner == text) {
            if (!m_entries.empty()) Erase(part, name);
            return;
        }
        const Entry entry{text, owner && MayAnswer(*owner, part), false};
        const auto found = m_entries.find(View{part, name});
        if (found != m_entries.end())
            found->second = entry;
        else
            m_entries.emplace(Key{part, std::string(name)}, entry);
    }
    void Release(Tag part, std::string_view name, Tag text) {
        if (m_entries.empty()) return;
        const auto found = m_entries.find(View{part, name});
        if (found == m_entries.end() || found->second.text != text) return;
        if (found->second.standing)
            found->second.released = true;
        else
            m_entries.erase(found);
    }
    // The text is destroyed: a claim on its default name stands no longer. Asked while the
    // store destroys its objects, so it looks at no other object.
    void Destroyed(Tag part, Tag text) {
        if (m_entries.empty()) return;
        const std::string name = std::string(kDefaultNamePrefix) + std::to_string(text);
        const auto found = m_entries.find(View{part, name});
        if (found == m_entries.end()) return;
        if (found->second.released)
            m_entries.erase(found);
        else
            found->second.standing = false;
    }
    void Clear() { m_entries.clear(); }
    std::size_t Size() const { return m_entries.size(); }

private:
    struct Key {
        Tag part;
        std::string name;
    };
    struct View {
        Tag part;
        std::string_view name;
    };
    struct Entry {
        Tag text;
        // A claim on another text's default name: kept when the claimant gives it up, which
        // released notes.
        bool standing = false;
        bool released = false;
    };
    static View AsView(const Key& key) { return {key.part, key.name}; }
    static View AsView(const View& view) { return view; }
    struct Hash {
        using is_transparent = void;
        template <typename K>
        std::size_t operator()(const K& key) const {
            const View view = AsView(key);
            return std::hash<std::string_view>{}(view.name) ^
                   (std::size_t{view.part} * 0x9E3779B97F4A7C15u);
        }
    };
    struct Equal {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            const View left = AsView(a);
            const View right = AsView(b);
            return left.part == right.part && left.name == right.name;
        }
    };
    // Whether the tag's default name may find its text in the part: a live object that is no
    // text of the part never will (tags are never reused, parts are kept); one not live may be
    // made yet or brought back by undo.
    static bool MayAnswer(Tag tag, Tag part) {
        const OM::Object* object = TAG_ask_pointer_of_tag(tag);
        return !object || (dynamic_cast<const PMTEXT*>(object) && object->GetOwningPart() == part);
    }
    void Erase(Tag part, std::string_view name) {
        const auto found = m_entries.find(View{part, name});
        if (found != m_entries.end()) m_entries.erase(found);
    }
    std::unordered_map<Key, Entry, Hash, Equal> m_entries;
};

// Never destroyed: texts still in the store at exit are destroyed after the statics made later
// than the store, and give their names up then.
NameTable& Names() {
    static NameTable& names = *new NameTable;
    return names;
}
[[maybe_unused]] const bool reset = (Host::AddSessionReset([] { Names().Clear(); }), true);

// Widths and places beyond this are taken as this, so a reference cannot ask for a text of any
// size.
constexpr int kMaxDigits = 100;

__attribute__((format(printf, 1, 2))) std::string Printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = Orvik::Text::VFormatC(format, arguments);
    va_end(arguments);
    return text;
}

std::optional<int> Digits(std::string_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return std::min(value, kMaxDigits);
}

// "w.p" -> (w, p).
std::optional<std::pair<int, int>> WidthAndPlaces(std::string_view format) {
    const std::size_t dot = format.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const auto width = Digits(format.substr(0, dot));
    const auto places = Digits(format.substr(dot + 1));
    if (!width || !places) return std::nullopt;
    return std::pair{*width, *places};
}

std::string Fixed(double value, std::pair<int, int> widthAndPlaces) {
    return Orvik::Text::FormatFixed(widthAndPlaces.first, widthAndPlaces.second, value);
}

// A listener's format is used only when it is one conversion of a double ("%f", "%.3e", ...)
// with plain text around it: anything else could read arguments that are not there.
bool IsOneRealConversion(std::string_view format) {
    int conversions = 0;
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%') continue;
        if (at + 1 < format.size() && format[at + 1] == '%') {
            ++at;
            continue;
        }
        ++at;
        while (at < format.size() &&
               std::string_view("-+ #0").find(format[at]) != std::string_view::npos)
            ++at;
        std::size_t digits = 0;
        while (at < format.size() && format[at] >= '0' && format[at] <= '9') ++at, ++digits;
        if (at < format.size() && format[at] == '.') {
            ++at;
            while (at < format.size() && format[at] >= '0' && format[at] <= '9') ++at, ++digits;
        }
        if (digits > 3 || at >= format.size() ||
            std::string_view("fFeEgG").find(format[at]) == std::string_view::npos)
            return false;
        ++conversions;
    }
    return conversions == 1;
}

struct Reference {
    std::size_t begin = 0;    // of the "<"
    std::size_t end = 0;      // after the ">"
    bool attribute = false;   // "<W", else "<X"
    std::string_view before;  // between the letter and the "@"
    std::string_view after;   // between the "@" and the ">"
};

std::optional<Reference> NextReference(std::string_view text, std::size_t from) {
    for (std::size_t at = text.find('<', from); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        if (at + 1 >= text.size()) break;
        const char letter = text[at + 1];
        if (std::string_view("WwXx").find(letter) == std::string_view::npos) continue;
        const std::size_t close = text.find('>', at + 2);
        if (close == std::string_view::npos) break;
        const std::size_t sign = text.find('@', at + 2);
        if (sign == std::string_view::npos || sign > close) continue;
        return Reference{at, close + 1, letter == 'W' || letter == 'w',
                         text.substr(at + 2, sign - at - 2),
                         text.substr(sign + 1, close - sign - 1)};
    }
    return std::nullopt;
}

std::optional<std::string> AttributeText(const PMTEXT& text, const Reference& reference,
                                         std::pair<int, int> widthAndPlaces) {
    const Tag object = text.GetNamedObject(std::string(reference.before));
    const std::string title(reference.after);
    ES_attribute_value_t value;
    if (object == NULL_TAG ||
        !ES_read_att_by_title(object, title.c_str(), ES_ATTR_TYPE_ANY, &value))
        return std::nullopt;
    if (value.type == ES_ATTR_TYPE_STRING) return value.text;
    UString format;
    PMTEXT_attribute_format_call_t call{title.c_str(), &format};
    CALLBACK_call_list(PMTEXT::GetAttributeFormatCbReason(), &call);
    if (IsOneRealConversion(format.utf8_str())) {
        return Printf(format.utf8_str(), value.number);  // checked just above
    }
    return Fixed(value.number, widthAndPlaces);
}

struct ExpressionValue {
    double value = 0;
    std::pair<int, int> widthAndPlaces;
};

// The value the expression named by the reference has, and the width and places it is written
// with; none when the reference names no expression of the part or the value cannot be had.
std::optional<ExpressionValue> ValueOfExpression(const PMTEXT& text, const Reference& reference,
                                                 std::pair<int, int> widthAndPlaces) {
    if (!reference.before.empty()) {
        const auto own = WidthAndPlaces(reference.before);
        if (!own) return std::nullopt;
        widthAndPlaces = *own;
    }
    const std::string name(reference.after);
    const Tag expression = EXP_ask_exp_tag_of_var(text.GetOwningPart(), name.c_str());
    double value = 0;
    if (expression == NULL_TAG || EXP_zvq_ask_value_of_exp(expression, 1, &value) != EXP_OK)
        return std::nullopt;
    return ExpressionValue{value, widthAndPlaces};
}

std::optional<std::string> ExpressionText(const PMTEXT& text, const Reference& reference,
                                          std::pair<int, int> widthAndPlaces) {
    const auto found = ValueOfExpression(text, reference, widthAndPlaces);
    if (!found) return std::nullopt;
    return Fixed(found->value, found->widthAndPlaces);
}

std::optional<std::string> Resolved(const PMTEXT& text, const Reference& reference,
                                    std::pair<int, int> widthAndPlaces) {
    return reference.attribute ? AttributeText(text, reference, widthAndPlaces)
                               : ExpressionText(text, reference, widthAndPlaces);
}

// Whether the reference resolves: an expression's value is not written for it (writing it cannot
// fail), an attribute's text is made as for showing it, its listeners heard.
bool Resolves(const PMTEXT& text, const Reference& reference, std::pair<int, int> widthAndPlaces) {
    return reference.attribute ? AttributeText(text, reference, widthAndPlaces).has_value()
                               : ValueOfExpression(text, reference, widthAndPlaces).has_value();
}

}  // namespace

TEXT_s* PMTEXT::ask_resulting_string(const char* numberFormat) const {
    std::string held;
    return TEXT_create(ask_resulting_view(numberFormat, held).data());
}

std::string_view PMTEXT::ask_resulting_view(const char* numberFormat, std::string& held) const {
    const std::string_view source = pm_string;
    auto reference = NextReference(source, 0);
    if (!reference) return source;
    const auto widthAndPlaces =
        WidthAndPlaces(numberFormat ? numberFormat : "").value_or(std::pair{0, 10});
    held.clear();
    std::size_t copied = 0;
    for (; reference; reference = NextReference(source, reference->end)) {
        const auto text = Resolved(*this, *reference, widthAndPlaces);
        if (!text) continue;
        held.append(source.substr(copied, reference->begin - copied));
        held += *text;
        copied = reference->end;
    }
    held.append(source.substr(copied));
    return held;
}

PMTEXT::~PMTEXT() {
    NameTable& names = Names();
    if (!m_name.empty()) names.Release(GetOwningPart(), m_name, GetTag());
    if (GetTag() != NULL_TAG) names.Destroyed(GetOwningPart(), GetTag());
}

void PMTEXT::AssignName() { ReplaceName("PMTEXT_" + std::to_string(GetTag())); }

void PMTEXT::ReplaceName(const std::string& name) {
    NameTable& names = Names();
    if (!m_name.empty() && m_name != name) names.Release(GetOwningPart(), m_name, GetTag());
    m_name = name;
    if (!name.empty()) names.Claim(GetOwningPart(), name, GetTag());
}

Tag PMTEXT::GetNamedObject(const std::string& name) const {
    return GetNamedObjectFromPartSearch(name);
}

Tag PMTEXT::GetNamedObjectFromPmtextAttrLinks(const std::string&) const { return NULL_TAG; }

bool PMTEXT::ConvertToReferenceNames(const TEXT_s*, TEXT_s** converted) const {
    *converted = nullptr;
    return false;
}

Tag PMTEXT::GetNamedObjectFromPartSearch(const std::string& name) const {
    if (name.empty()) return GetOwningPart();
    return Names().Find(GetOwningPart(), name);
}

bool PMTEXT::ValidateReferencesForFixup() const {
    const std::string_view raw = pm_string;
    for (std::size_t at = raw.find("<W"); at != std::string_view::npos;
         at = raw.find("<W", at + 2)) {
        const std::size_t close = raw.find('>', at);
        const std::size_t mark = raw.find('@', at);
        if (close == std::string_view::npos || mark == std::string_view::npos || mark > close)
            return false;
        if (mark + 1 < close && raw[mark + 1] == '?') return false;
        if (GetNamedObject(std::string(raw.substr(at + 2, mark - at - 2))) == NULL_TAG)
            return false;
    }
    return true;
}

namespace {
// Asked around every cell's evaluation; numbered again after a session reset, which renumbers
// every reason.
int g_attributeFormatReason = 0;
[[maybe_unused]] const bool resetReason =
    (Host::AddSessionReset([] { g_attributeFormatReason = 0; }), true);
}  // namespace

int PMTEXT::GetAttributeFormatCbReason() {
    if (g_attributeFormatReason == 0)
        g_attributeFormatReason = CALLBACK_add_reason("PMTEXT_attribute_format_reason");
    return g_attributeFormatReason;
}

PMTEXT* PMTEXTFactory::object(Tag owner, const TEXT_s* text, int algorithmVersion) {
    // A failed set-up takes the new text back with it.
    const OM::RollbackScope rollback;
    auto* created =
        static_cast<PMTEXT*>(OM::ObjectFactory::CreateObject(PMTEXTClassId, 1, nullptr));
    init_displayable_entity(created, owner);
    created->SetAlgorithmVersion(algorithmVersion);
    created->replace(text);
    created->AssignName();
    return created;
}

}  // namespace Orvik

std::size_t PMTEXT_ask_kept_names() { return Orvik::Names().Size(); }

bool PMTEXT_validate_all_references(Tag text) {
    const Orvik::OM::Object* found = TAG_ask_pointer_of_tag(text);
    if (!found || !Orvik::OM::IsSubClass(found->GetClassId(), Orvik::PMTEXTClassId)) return false;
    const auto* object = static_cast<const Orvik::PMTEXT*>(found);
    // Every reference starts with "<"; most cell texts have none and are asked on every update.
    if (!object->raw_string_holds_less_than()) return true;
    // A copy: resolving calls listeners, which may change the text.
    const TEXT_owned_t held(object->ask_raw_string());
    const std::string_view raw = TEXT_ask_utf8(held.get());
    for (auto reference = Orvik::NextReference(raw, 0); reference;
         reference = Orvik::NextReference(raw, reference->end)) {
        if (!Orvik::Resolves(*object, *reference, {0, 10})) return false;
    }
    return true;
}

std::optional<bool> PMTEXT_resolve_expression_references(const Orvik::PMTEXT& text,
                                                         std::string_view source,
                                                         const char* numberFormat,
                                                         std::string& held,
                                                         std::string_view& resolved) {
    using namespace Orvik;
    if (source.find('\0') != std::string_view::npos) return std::nullopt;
    for (std::size_t at = source.find('<'); at != std::string_view::npos && at + 1 < source.size();
         at = source.find('<', at + 1))
        if (source[at + 1] == 'W' || source[at + 1] == 'w') return std::nullopt;
    auto reference = NextReference(source, 0);
    if (!reference) {
        resolved = source;
        return true;
    }
    const auto widthAndPlaces =
        WidthAndPlaces(numberFormat ? numberFormat : "").value_or(std::pair{0, 10});
    held.clear();
    std::size_t copied = 0;
    for (; reference; reference = NextReference(source, reference->end)) {
        const auto found = ValueOfExpression(text, *reference, widthAndPlaces);
        if (!found) return false;
        held.append(source.substr(copied, reference->begin - copied));
        held += Fixed(found->value, found->widthAndPlaces);
        copied = reference->end;
    }
    held.append(source.substr(copied));
    resolved = held;
    return true;
}

bool PMTEXT_ask_associativity_data(const Orvik::PMTEXT* text) {
    if (!text) return false;
    const std::string raw = TEXT_convert_to_utf8(
        std::unique_ptr<TEXT_s, decltype(&TEXT_free)>(text->ask_raw_string(), &TEXT_free).get());
    return Orvik::NextReference(raw, 0).has_value();
}

bool PMTEXT_get_attribute_from_string(const TEXT_s* text, std::string* title) {
    const std::string raw = TEXT_convert_to_utf8(text);
    for (std::size_t at = raw.find('<'); at != std::string::npos; at = raw.find('<', at + 1)) {
        if (at + 1 >= raw.size() || (raw[at + 1] != 'W' && raw[at + 1] != 'w')) continue;
        const std::size_t close = raw.find('>', at);
        const std::size_t mark = raw.find('@', at);
        if (close == std::string::npos || mark == std::string::npos || mark > close) continue;
        if (title) *title = raw.substr(mark + 1, close - mark - 1);
        return true;
    }
    return false;
}
