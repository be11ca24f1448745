#include "zentrak/om_file.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>

#include "om_store.hpp"
#include "text_utf8.hpp"

namespace Orvik::OM {

namespace {

constexpr const char* kHeader = "gridmark-objects 1";

bool IsStored(const ClassAttributeStruct& entry) {
    return !(entry.storage & STORAGE_TRANSIENT) && TypeCodeOf(entry.type) != TYPE_POINTER;
}

// Writing ------------------------------------------------------------------------------------------

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

template <class T>
std::string Encode(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return Quote(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%a", static_cast<double>(value));
        return buffer;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "1" : "0";
    } else {
        return std::to_string(static_cast<long long>(value));
    }
}

// Objects are numbered 1, 2, ... in the order written, so a file does not depend on the tags of
// the session that wrote it.
using FileTags = std::unordered_map<Tag, Tag>;

std::string FileTag(const FileTags& tags, Tag tag) {
    if (tag == NULL_TAG) return "0";
    const auto found = tags.find(tag);
    if (found == tags.end()) GM_RAISE(Error::OM_ERR_BAD_OBJECT, "object %u is not written with the objects referring to it", tag);
    return std::to_string(found->second);
}

void WriteAttribute(std::ostream& out, const Object* object, int declaringClass, const ClassAttributeStruct& entry,
                    const FileTags& tags) {
    std::vector<std::string> values;
    const std::uint16_t code = TypeCodeOf(entry.type);
    if (Access::IsReferenceCode(code)) {
        if (Access::IsOptional(entry)) {
            if (!OM_is_opt_att_present(object, *entry.attributeId)) return;
            values.push_back(FileTag(tags, OM__ask_opt_att_value(object, *entry.attributeId)));
        } else if (Access::IsVariable(entry)) {
            for (Tag tag : static_cast<const RefVla*>(Access::Address(object, entry))->Get())
                values.push_back(FileTag(tags, tag));
        } else {
            values.push_back(FileTag(tags, static_cast<const Ref*>(Access::Address(object, entry))->Get()));
        }
    } else {
        Access::WithPlainType(code, [&](auto type) {
            using T = typename decltype(type)::type;
            if constexpr (!std::is_same_v<T, void*>)
                for (const auto& element : Access::Elements<T>(object, entry)) values.push_back(Encode<T>(element));
        });
    }
    char head[64];
    std::snprintf(head, sizeof head, "a %d %u %08X %zu", declaringClass, entry.number, entry.type, values.size());
    out << head;
    for (const auto& value : values) out << ' ' << value;
    out << '\n';
}

}  // namespace

void WriteObjects(std::ostream& out, const std::vector<const Object*>& objects) {
    std::map<ClassId, int> classes;
    std::map<std::string, std::uint32_t> schemas;
    std::vector<const Object*> stored;
    FileTags tags;
    for (const Object* object : objects) {
        const ClassInfo& info = Registry::Get(object->GetClassId());
        if (info.property == CLASS_TRANSIENT) continue;
        stored.push_back(object);
        tags.emplace(object->GetTag(), static_cast<Tag>(stored.size()));
        // The object's class and every base declaring attributes: attribute numbers are only
        // unique within their class.
        for (const ClassInfo* level : Registry::Lineage(info.id)) {
            if (level != &info && level->attributes.empty()) continue;
            classes.emplace(level->id, 0);
            schemas.emplace(level->schema, level->schemaVersion);
        }
    }
    out << kHeader << '\n';
    for (const auto& [name, version] : schemas) out << "schema " << Quote(name) << ' ' << version << '\n';
    int next = 1;
    for (auto& [id, local] : classes) {
        local = next++;
        const ClassInfo& info = Registry::Get(id);
        out << "class " << local << ' ' << Quote(info.name) << ' ' << Quote(info.schema) << ' '
            << info.number << '\n';
    }
    for (const Object* object : stored) {
        out << "object " << tags.at(object->GetTag()) << ' ' << classes.at(object->GetClassId()) << '\n';
        // Base attributes first, in table order, as the class is declared.
        const auto lineage = Registry::Lineage(object->GetClassId());
        for (auto info = lineage.rbegin(); info != lineage.rend(); ++info)
            for (const auto& entry : (*info)->attributes)
                if (IsStored(entry)) WriteAttribute(out, object, classes.at((*info)->id), entry, tags);
        out << "end\n";
    }
    out << "end-objects\n";
}

// Reading ------------------------------------------------------------------------------------------

struct PlannedAttribute {
    const ClassAttributeStruct* entry;
    std::vector<std::string> values;  // decoded strings, or decimal numbers / tags as text
};
struct PlannedObject {
    Tag storedTag;
    ClassId cls;
    std::vector<PlannedAttribute> attributes;
};

struct LoadPlan::Data {
    std::vector<PlannedObject> objects;
};

LoadPlan::LoadPlan() : m_data(std::make_unique<Data>()) {}
LoadPlan::LoadPlan(LoadPlan&&) noexcept = default;
LoadPlan& LoadPlan::operator=(LoadPlan&&) noexcept = default;
LoadPlan::~LoadPlan() = default;
std::size_t LoadPlan::ObjectCount() const { return m_data->objects.size(); }

namespace {

class Reader {
public:
    Reader(std::istream& in, std::size_t firstLine) : m_in(in), m_line(firstLine - 1) {}

    std::vector<PlannedObject> Parse() {
        std::vector<PlannedObject> objects;
        if (!Next() || m_text != kHeader) Fail("not a gridmark object file");
        while (Next()) {
            Tokenize();
            const std::string& word = m_tokens.at(0);
            if (word == "schema") Schema();
            else if (word == "class") Class();
            else if (word == "object") objects.push_back(Object());
            else if (word == "end-objects") {
                CheckReferences(objects);
                return objects;
            } else Fail("unexpected \"" + word + "\"");
        }
        Fail("the file ends before end-objects");
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        std::string where = "line " + std::to_string(m_line);
        if (m_object) where += ", object " + std::to_string(m_object);
        if (!m_attribute.empty()) where += ", attribute " + m_attribute;
        GM_RAISE(OM_ERR_BAD_FILE, "%s: %s", where.c_str(), what.c_str());
    }

    bool Next() {
        if (!std::getline(m_in, m_text)) return false;
        ++m_line;
        if (!m_text.empty() && m_text.back() == '\r') m_text.pop_back();
        return true;
    }

    void Tokenize() {
        m_tokens.clear();
        m_quoted.clear();
        std::size_t at = 0;
        while (at < m_text.size()) {
            if (m_text[at] == ' ') {
                ++at;
                continue;
            }
            if (m_text[at] != '"') {
                const std::size_t end = m_text.find(' ', at);
                m_tokens.push_back(m_text.substr(at, end == std::string::npos ? std::string::npos : end - at));
                m_quoted.push_back(false);
                at = end == std::string::npos ? m_text.size() : end;
                continue;
            }
            std::string value;
            ++at;
            for (;;) {
                if (at >= m_text.size()) Fail("a string is not closed");
                const char c = m_text[at++];
                if (c == '"') break;
                if (c != '\\') {
                    value += c;
                    continue;
                }
                if (at >= m_text.size()) Fail("a string is not closed");
                const char e = m_text[at++];
                if (e == 'n') value += '\n';
                else if (e == 'r') value += '\r';
                else if (e == 't') value += '\t';
                else if (e == '\\' || e == '"') value += e;
                else if (e == 'x' && at + 2 <= m_text.size()) {
                    unsigned byte = 0;
                    const auto [end, error] = std::from_chars(m_text.data() + at, m_text.data() + at + 2, byte, 16);
                    if (error != std::errc{} || end != m_text.data() + at + 2) Fail("a bad \\x escape");
                    value += static_cast<char>(byte);
                    at += 2;
                } else Fail("an unknown escape");
            }
            if (at < m_text.size() && m_text[at] != ' ') Fail("text after a string");
            m_tokens.push_back(std::move(value));
            m_quoted.push_back(true);
        }
        if (m_tokens.empty()) Fail("an empty line");
    }

    void Want(std::size_t count) const {
        if (m_tokens.size() != count) Fail("\"" + m_tokens[0] + "\" takes " + std::to_string(count - 1) + " values");
    }
    const std::string& Quoted(std::size_t i) const {
        if (!m_quoted[i]) Fail("a quoted name is expected");
        return m_tokens[i];
    }
    template <class T>
    T Number(const std::string& token) const {
        T value{};
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (error != std::errc{} || end != token.data() + token.size()) Fail("\"" + token + "\" is not a number");
        return value;
    }

    void Schema() {
        Want(3);
        const std::string& name = Quoted(1);
        const auto version = Number<std::uint32_t>(m_tokens[2]);
        if (!m_schemas.emplace(name, version).second) Fail("schema " + name + " is given twice");
    }

    // Declared moves come first: an old schema must never reach a current class through an alias.
    const ClassInfo* Resolve(const std::string& className, const std::string& schema, std::uint32_t number) {
        const auto version = m_schemas.find(schema);
        if (version == m_schemas.end()) Fail("schema " + schema + " is not declared");
        for (const ClassMove& move : Registry::Moves())
            if (move.oldSchema == schema && move.oldVersion == version->second && move.oldClass == className) {
                const ClassInfo* moved = Registry::FindByName(move.newClass);
                if (!moved) Fail("class " + className + " moves to the unknown class " + move.newClass);
                return moved;
            }
        const ClassInfo* registered = nullptr;
        for (ClassId id : Registry::AllClasses()) {
            const ClassInfo& info = Registry::Get(id);
            if (info.number != number) continue;
            const bool sameSchema = info.schema == schema ||
                std::find(info.schemaAliases.begin(), info.schemaAliases.end(), schema) != info.schemaAliases.end();
            if (sameSchema) registered = &info;
        }
        if (!registered) Fail("no class " + std::to_string(number) + " in schema " + schema);
        const bool sameName = registered->name == className ||
            std::find(registered->aliases.begin(), registered->aliases.end(), className) != registered->aliases.end();
        if (!sameName) Fail("class " + std::to_string(number) + " of " + schema + " is " + registered->name + ", not " + className);
        if (version->second > registered->schemaVersion)
            Fail("schema " + schema + " version " + std::to_string(version->second) + " is newer than " +
                 std::to_string(registered->schemaVersion));
        if (registered->property == CLASS_TRANSIENT) Fail("class " + className + " is transient");
        return registered;
    }

    void Class() {
        Want(5);
        const auto local = Number<int>(m_tokens[1]);
        const ClassInfo* info = Resolve(Quoted(2), Quoted(3), Number<std::uint32_t>(m_tokens[4]));
        if (!m_classes.emplace(local, info->id).second) Fail("class " + m_tokens[1] + " is given twice");
    }

    PlannedObject Object() {
        Want(3);
        PlannedObject object;
        object.storedTag = Number<Tag>(m_tokens[1]);
        if (object.storedTag == NULL_TAG) Fail("tag 0 names no object");
        const auto cls = m_classes.find(Number<int>(m_tokens[2]));
        if (cls == m_classes.end()) Fail("class " + m_tokens[2] + " is not declared");
        object.cls = cls->second;
        if (!m_tags.emplace(object.storedTag, object.cls).second) Fail("tag " + m_tokens[1] + " is given twice");
        m_object = object.storedTag;
        std::set<const ClassAttributeStruct*> seen;
        for (;;) {
            if (!Next()) Fail("the file ends inside an object");
            Tokenize();
            if (m_tokens[0] == "end") {
                Want(1);
                break;
            }
            if (m_tokens[0] != "a") Fail("an attribute line is expected");
            object.attributes.push_back(Attribute(object.cls, seen));
            m_attribute.clear();
        }
        m_object = NULL_TAG;
        return object;
    }

    PlannedAttribute Attribute(ClassId cls, std::set<const ClassAttributeStruct*>& seen) {
        if (m_tokens.size() < 5) Fail("an attribute line needs its class, number, type and count");
        const auto declaring = m_classes.find(Number<int>(m_tokens[1]));
        if (declaring == m_classes.end()) Fail("class " + m_tokens[1] + " is not declared");
        const auto number = Number<std::uint32_t>(m_tokens[2]);
        m_attribute = m_tokens[2];
        if (!IsSubClass(cls, declaring->second)) Fail("the object's class does not derive from its class");
        const ClassAttributeStruct* entry = nullptr;
        for (const auto& candidate : Registry::Get(declaring->second).attributes)
            if (candidate.number == number) entry = &candidate;
        if (!entry) Fail("the class has no such attribute");
        m_attribute = entry->name;
        if (!IsStored(*entry)) Fail("a transient attribute is stored");
        if (!seen.insert(entry).second) Fail("the attribute is given twice");
        std::uint32_t type = 0;
        const std::string& typeWord = m_tokens[3];
        const auto [end, error] = std::from_chars(typeWord.data(), typeWord.data() + typeWord.size(), type, 16);
        if (error != std::errc{} || end != typeWord.data() + typeWord.size() || type != entry->type)
            Fail("type " + typeWord + " does not match the registered type");
        const auto count = Number<std::size_t>(m_tokens[4]);
        if (count != m_tokens.size() - 5) Fail("the count does not match the values");
        const bool variable = Access::IsVariable(*entry);
        const std::uint16_t fixed = CountOf(entry->type);
        if (Access::IsOptional(*entry)) {
            if (count != 1) Fail("an optional attribute holds one value");
        } else if (!variable && count != (fixed == 0 ? 1u : fixed)) {
            Fail("the count does not match the registered count");
        }
        if (variable && MaxLength(*entry) >= 0 && count > static_cast<std::size_t>(MaxLength(*entry)))
            Fail("more than " + std::to_string(MaxLength(*entry)) + " elements");
        PlannedAttribute planned{entry, {m_tokens.begin() + 5, m_tokens.end()}};
        for (std::size_t i = 0; i < planned.values.size(); ++i) CheckValue(*entry, planned.values[i], m_quoted[5 + i]);
        return planned;
    }

    void CheckValue(const ClassAttributeStruct& entry, const std::string& value, bool quoted) {
        const std::uint16_t code = TypeCodeOf(entry.type);
        if ((code == TYPE_STRING) != quoted) Fail(quoted ? "a string where a number belongs" : "a number where a string belongs");
        if (code == TYPE_STRING) {
            if (!Text::Detail::IsValid(value)) Fail("the string is not valid UTF-8");
            return;
        }
        if (Access::IsReferenceCode(code)) {
            Number<Tag>(value);
            return;
        }
        double number = 0;
        if (code == TYPE_REAL4 || code == TYPE_REAL8) {
            char* end = nullptr;
            number = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0') Fail("\"" + value + "\" is not a real");
            if (code == TYPE_REAL4 && static_cast<double>(static_cast<float>(number)) != number && !std::isnan(number))
                Fail("\"" + value + "\" is not a 4-byte real");
        } else {
            const auto integer = Number<long long>(value);
            const bool fits = code == TYPE_LOGICAL ? (integer == 0 || integer == 1)
                : code == TYPE_BYTE ? (integer >= 0 && integer <= 255)
                : code == TYPE_INT16 ? (integer >= INT16_MIN && integer <= INT16_MAX)
                : (integer >= INT32_MIN && integer <= INT32_MAX);
            if (!fits) Fail(code == TYPE_LOGICAL ? "a logical is 0 or 1" : "\"" + value + "\" does not fit the type");
            number = static_cast<double>(integer);
        }
        if (!RangeAccepts(entry, number)) Fail("\"" + value + "\" is out of the registered range");
    }

    static bool RangeAccepts(const ClassAttributeStruct& entry, double value) {
        if (!(entry.flags & (ATT_HAS_MINIMUM | ATT_HAS_MAXIMUM)) || !entry.values) return true;
        if (std::isnan(value)) return false;
        bool inside = true;
        Access::WithPlainType(TypeCodeOf(entry.type), [&](auto type) {
            using T = typename decltype(type)::type;
            const T* values = static_cast<const T*>(entry.values);
            if ((entry.flags & ATT_HAS_MINIMUM) && value < Access::AsDouble(values[1])) inside = false;
            if ((entry.flags & ATT_HAS_MAXIMUM) && value > Access::AsDouble(values[2])) inside = false;
        });
        return inside;
    }

    // Every reference names an object of the file, of the class the attribute refers to.
    void CheckReferences(const std::vector<PlannedObject>& objects) {
        for (const auto& object : objects) {
            m_object = object.storedTag;
            for (const auto& attribute : object.attributes) {
                if (!Access::IsReferenceCode(TypeCodeOf(attribute.entry->type))) continue;
                m_attribute = attribute.entry->name;
                const ClassInfo* wanted = attribute.entry->referencedClass
                    ? Registry::FindByName(*attribute.entry->referencedClass) : nullptr;
                for (const auto& value : attribute.values) {
                    const Tag tag = Number<Tag>(value);
                    if (tag == NULL_TAG) continue;
                    const auto target = m_tags.find(tag);
                    if (target == m_tags.end()) Fail("tag " + value + " names no object of the file");
                    if (wanted && !IsSubClass(target->second, wanted->id))
                        Fail("tag " + value + " is a " + Registry::Get(target->second).name + ", not a " + wanted->name);
                }
            }
        }
        m_object = NULL_TAG;
        m_attribute.clear();
    }

    std::istream& m_in;
    std::size_t m_line;
    std::string m_text;
    std::vector<std::string> m_tokens;
    std::vector<bool> m_quoted;
    std::map<std::string, std::uint32_t> m_schemas;
    std::map<int, ClassId> m_classes;
    std::unordered_map<Tag, ClassId> m_tags;
    Tag m_object = NULL_TAG;
    std::string m_attribute;
};

template <class T>
T Decode(const std::string& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(std::strtod(value.c_str(), nullptr));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value == "1";
    } else {
        long long number = 0;
        std::from_chars(value.data(), value.data() + value.size(), number);
        return static_cast<T>(number);
    }
}

}  // namespace

LoadPlan ParseObjects(std::istream& in, std::size_t firstLine) {
    LoadPlan plan;
    plan.m_data->objects = Reader(in, firstLine).Parse();
    return plan;
}

std::vector<Object*> InstantiateObjects(const LoadPlan& plan, Tag part) {
    ObjectStore& store = ObjectStore::Get();
    std::unordered_map<Tag, Tag> tags;
    std::vector<Object*> made;
    for (const auto& planned : plan.m_data->objects) {
        ObjectPtr object = ObjectStore::Construct(planned.cls);
        ObjectStore::ApplyDefaults(object.get());
        made.push_back(object.get());
        tags[planned.storedTag] = store.AdoptLoaded(std::move(object), part);
    }
    const auto mapped = [&](const std::string& value) { return value == "0" ? NULL_TAG : tags.at(Decode<Tag>(value)); };
    for (std::size_t i = 0; i < made.size(); ++i) {
        Object* object = made[i];
        for (const auto& attribute : plan.m_data->objects[i].attributes) {
            const ClassAttributeStruct& entry = *attribute.entry;
            const std::uint16_t code = TypeCodeOf(entry.type);
            if (Access::IsReferenceCode(code)) {
                if (Access::IsOptional(entry)) {
                    ObjectStore::LoadOptional(object, entry.number, mapped(attribute.values[0]));
                } else if (Access::IsVariable(entry)) {
                    auto& list = ObjectStore::LoadTags(*static_cast<RefVla*>(Access::Address(object, entry)));
                    list.clear();
                    for (const auto& value : attribute.values) list.push_back(mapped(value));
                } else {
                    ObjectStore::LoadTag(*static_cast<Ref*>(Access::Address(object, entry)), mapped(attribute.values[0]));
                }
                continue;
            }
            Access::WithPlainType(code, [&](auto type) {
                using T = typename decltype(type)::type;
                if constexpr (!std::is_same_v<T, void*>) {
                    if constexpr (!std::is_same_v<T, bool>)
                        if (CountOf(entry.type) == COUNT_VARIABLE)
                            static_cast<std::vector<T>*>(Access::Address(object, entry))->resize(attribute.values.size());
                    auto elements = Access::Elements<T>(object, entry);
                    for (std::size_t k = 0; k < attribute.values.size(); ++k) elements[k] = Decode<T>(attribute.values[k]);
                }
            });
        }
        store.Index(object);
    }
    for (Object* object : made) object->post_load();
    return made;
}

}  // namespace Orvik::OM
