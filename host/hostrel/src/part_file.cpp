#include "hostrel/part_file.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>

#include "hostrel/part.hpp"
#include "zentrak/om_file.hpp"

namespace {

constexpr const char* kHeader = "gridmark-part 1";

// A control character in the name would break the line: it is written as \xHH.
std::string Quote(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            out += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += static_cast<char>(c);
    }
    return out + "\"";
}

[[noreturn]] void Bad(int line, const std::string& what) {
    GM_RAISE(Orvik::OM::OM_ERR_BAD_FILE, "line %d: %s", line, what.c_str());
}

// The part line: part "<name>" <units>, with \", \\ and \xHH escapes in the name.
std::pair<std::string, int> ParsePartLine(const std::string& line) {
    const std::string prefix = "part \"";
    if (line.compare(0, prefix.size(), prefix) != 0) Bad(2, "a part line is expected");
    std::string name;
    std::size_t at = prefix.size();
    for (;; ++at) {
        if (at >= line.size()) Bad(2, "the part name is not closed");
        if (line[at] == '"') break;
        if (line[at] != '\\') {
            name += line[at];
            continue;
        }
        if (++at >= line.size()) Bad(2, "the part name is not closed");
        if (line[at] != 'x') {
            name += line[at];
            continue;
        }
        unsigned byte = 0;
        const char* digits = line.data() + at + 1;
        const char* last = line.data() + std::min(line.size(), at + 3);
        const auto [end, error] = std::from_chars(digits, last, byte, 16);
        if (error != std::errc{} || end != digits + 2) Bad(2, "a bad \\x escape in the part name");
        name += static_cast<char>(byte);
        at += 2;
    }
    const std::string units = line.substr(at + 1);
    if (units != " 0" && units != " 1") Bad(2, "part units are 0 or 1");
    return {name, units == " 1" ? 1 : 0};
}

}  // namespace

void PART_save_to_stream(Tag part, std::ostream& out) {
    const std::string name = PART_ask_name(part);
    const int units = PART_ask_units(part);
    std::vector<const Orvik::OM::Object*> objects;
    for (const Orvik::OM::Object* object : Orvik::OM::OM_ask_objects_of_part(part))
        if (object->GetTag() != part) objects.push_back(object);
    out << kHeader << '\n' << "part " << Quote(name) << ' ' << units << '\n';
    Orvik::OM::WriteObjects(out, objects);
}

Tag PART_load_from_stream(std::istream& in) {
    std::string line;
    if (!std::getline(in, line) || line != kHeader) Bad(1, "not a gridmark part file");
    if (!std::getline(in, line)) Bad(2, "the file ends before the part line");
    const auto [name, units] = ParsePartLine(line);
    if (PART_find_by_name(name.c_str())) Bad(2, "a part named \"" + name + "\" is already loaded");
    // Everything is read and checked before the session changes.
    const Orvik::OM::LoadPlan plan = Orvik::OM::ParseObjects(in, 3);
    const Tag part = PART_create_part(name.c_str(), units);
    Orvik::OM::InstantiateObjects(plan, part);
    return part;
}

void PART_save(Tag part, const char* path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) GM_RAISE(PART_ERR_FILE, "cannot write the part file %s", path);
    PART_save_to_stream(part, out);
    out.flush();
    if (!out) GM_RAISE(PART_ERR_FILE, "cannot write the part file %s", path);
}

Tag PART_load(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) GM_RAISE(PART_ERR_FILE, "cannot open the part file %s", path);
    return PART_load_from_stream(in);
}

void PART_unload(Tag part) {
    // Tags, not pointers: deleting one object may delete others with it.
    std::vector<Tag> tags;
    for (const Orvik::OM::Object* object : Orvik::OM::OM_ask_objects_of_part(part))
        if (object->GetTag() != part) tags.push_back(object->GetTag());
    for (Tag tag : tags)
        if (TAG_ask_pointer_of_tag(tag)) OM_delete_object(tag);
    OM_delete_object(part);
}
