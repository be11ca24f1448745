/*
 * Saves a part as text, loads it back and unloads it. A file is a header line, a part line and
 * then the objects. Loading parses and checks the whole text, creates the part and its objects
 * under one rollback scope, records the path if there is one and last runs the upgrades for an
 * older release. The functions that take a stream or only a path raise errors; the overloads with
 * a status or a result turn host errors into codes. The path table is shared by them and is
 * cleared at session reset.
 */
#include "hostrel/part_file.hpp"

#include "zentrak/filespec.hpp"

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hostrel/part.hpp"
#include "hostrel/part_upgrade.hpp"
#include "zentrak/om_file.hpp"
#include "zentrak/session.hpp"

namespace {

constexpr std::string_view kHeader = "gridmark-part 1";

std::unordered_map<Tag, std::string>& Paths() {
    static std::unordered_map<Tag, std::string> paths;
    return paths;
}
[[maybe_unused]] const bool reset = (Orvik::Host::AddSessionReset([] { Paths().clear(); }), true);

[[noreturn]] void Bad(std::size_t line, const std::string& what) {
    GM_RAISE(Orvik::OM::OM_ERR_BAD_FILE, "line %zu: %s", line, what.c_str());
}

struct PartLine {
    std::string name;
    int units = 0;
    std::string release;
};

// The part line: part "<name>" <units> [<release>], the name quoted as every string of the file.
PartLine ParsePartLine(std::string_view line) {
    const std::vector<Orvik::OM::Word> words = Orvik::OM::SplitLine(line, 2);
    if (words.empty() || words[0].quoted || words[0].text != "part")
        Bad(2, "a part line is expected");
    // The count admits three or four words, so part "A" 1 passes and a line of five words does
    // not. Quoting is tested as well, because a quoted "1" is text and not a unit.
    if (words.size() < 3 || words.size() > 4 || !words[1].quoted || words[2].quoted ||
        (words.size() == 4 && words[3].quoted))
        Bad(2, "the part line is part \"<name>\" <units> [<release>]");
    const std::string& name = words[1].text;
    if (name.empty()) Bad(2, "the part has no name");
    if (name.find('\0') != std::string::npos) Bad(2, "a NUL in the part name");
    if (!Orvik::OM::IsWellFormedUtf8(name)) Bad(2, "the part name is not valid UTF-8");
    if (words[2].text != "0" && words[2].text != "1") Bad(2, "part units are 0 or 1");
    // A line without a release counts as the current one, so no upgrades run for it; that is how
    // PART_save_to_stream writes it.
    std::string release(words.size() == 4 ? words[3].text : PART_current_release);
    if (PART_ask_release_index(release) < 0)
        Bad(2, "\"" + Orvik::OM::ShownText(release) + "\" is no release this host knows");
    return {name, words[2].text == "1" ? 1 : 0, std::move(release)};
}

}  // namespace

void PART_save_to_stream(Tag part, std::ostream& out) {
    const std::string name = PART_ask_name(part);
    const int units = PART_ask_units(part);
    std::vector<const Orvik::OM::Object*> objects;
    for (const Orvik::OM::Object* object : Orvik::OM::OM_ask_objects_of_part(part))
        if (object->GetTag() != part) objects.push_back(object);
    std::string head(kHeader);
    head += "\npart " + Orvik::OM::QuoteText(name) + ' ' + std::to_string(units) + '\n';
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    Orvik::OM::WriteObjects(out, objects);
}

namespace {

Tag LoadPart(std::istream& in, const char* fileName) {
    const Orvik::OM::StreamText read = Orvik::OM::ReadAll(in);
    const std::string_view text = read.View();
    std::size_t at = 0;
    std::size_t line = 0;
    std::string_view header;
    std::string_view partLine;
    if (!Orvik::OM::NextLine(text, at, line, header) || header != kHeader)
        Bad(1, "not a gridmark part file");
    if (!Orvik::OM::NextLine(text, at, line, partLine))
        Bad(2, "the file ends before the part line");
    const PartLine head = ParsePartLine(partLine);
    if (PART_find_by_name(head.name.c_str()))
        Bad(2, "a part named \"" + Orvik::OM::ShownText(head.name) + "\" is already loaded");
    // Everything is read and checked before the session changes; what is made after that is
    // taken back as a whole when any of it fails.
    const Orvik::OM::LoadPlan plan =
        Orvik::OM::ParseObjects(text.substr(at), 3, {PART_partClassId});
    Tag part = NULL_TAG;
    {
        // Covers only creation and filling; upgrades run after the scope has ended, and
        // PART_run_upgrades unloads the part itself when one fails.
        const Orvik::OM::RollbackScope scope;
        part = PART_create_part(head.name.c_str(), head.units);
        Orvik::OM::InstantiateObjects(plan, part);
    }
    if (fileName) Paths()[part] = fileName;
    if (head.release != PART_current_release)
        PART_run_upgrades(part, head.release, fileName ? fileName : head.name);
    return part;
}

}  // namespace

Tag PART_load_from_stream(std::istream& in) { return LoadPart(in, nullptr); }

// Written through a temporary file next to it and renamed when complete: a failed save leaves
// the file at the path as it was.
void PART_save(Tag part, const char* path) {
    const std::string temporary = std::string(path) + ".saving";
    // Deletes the temporary on every way out, exceptions included, until done is set after the
    // rename.
    struct Remover {
        const std::string& file;
        bool done = false;
        ~Remover() {
            if (!done) std::remove(file.c_str());
        }
    } remover{temporary};
    {
        std::ofstream out(temporary, std::ios::binary);
        if (!out) GM_RAISE(PART_ERR_FILE, "cannot write the part file %s", path);
        PART_save_to_stream(part, out);
        // Pushes buffered data out so that a write error, such as a full disk, shows in the test
        // below before the old file is replaced. Leaving the block then closes the stream ahead of
        // the rename.
        out.flush();
        if (!out) GM_RAISE(PART_ERR_FILE, "cannot write the part file %s", path);
    }
    if (std::rename(temporary.c_str(), path) != 0)
        GM_RAISE(PART_ERR_FILE, "cannot write the part file %s", path);
    remover.done = true;
}

Tag PART_load(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) GM_RAISE(PART_ERR_FILE, "cannot open the part file %s", path);
    return LoadPart(in, path);
}

std::string PART_ask_filename_of_part(Tag part) {
    // The life test comes first, since unloading leaves the path entry in place. A live part with
    // no recorded path gives its name.
    if (part == NULL_TAG || !TAG_ask_pointer_of_tag(part)) return {};
    const auto found = Paths().find(part);
    return found != Paths().end() ? found->second : PART_ask_name(part);
}

void PART_unload(Tag part) {
    // Tags, not pointers: deleting one object may delete others with it.
    std::vector<Tag> tags;
    for (const Orvik::OM::Object* object : Orvik::OM::OM_ask_objects_of_part(part))
        if (object->GetTag() != part) tags.push_back(object->GetTag());
    // An object may have gone along with an earlier one, so each tag is tested again; the part
    // goes last.
    for (Tag tag : tags)
        if (TAG_ask_pointer_of_tag(tag)) OM_delete_object(tag);
    OM_delete_object(part);
}

Tag PART_load(const char* name, int* status) {
    *status = PART_LOAD_OK;
    std::ifstream in(CFI_native_path(name ? name : ""), std::ios::binary);
    if (!name || !in) {
        *status = PART_LOAD_MISSING;
        return NULL_TAG;
    }
    // The status is read from the error text, so the words searched for must stay the same as in
    // the messages of LoadPart and PART_create_part. Other host errors, such as a failed upgrade,
    // count as corrupt.
    try {
        return LoadPart(in, name);
    } catch (const Orvik::Error::Exception& error) {
        *status = error.askText().find("is already loaded") != std::string::npos
                      ? PART_LOAD_ALREADY_LOADED
                      : PART_LOAD_CORRUPT;
        return NULL_TAG;
    }
}

PART_save_result_t PART_save(Tag part, int) {
    PART_save_result_t result;
    try {
        const std::string name = PART_ask_name(part);
        PART_save(part, CFI_native_path(name).c_str());
        // Recorded only after the save has succeeded; on failure the result carries the error code
        // and the old path stands.
        Paths()[part] = name;
    } catch (const Orvik::Error::Exception& error) {
        result.failures.push_back(error.askCode());
    }
    return result;
}

void PART_unload(Tag part, bool, int) { PART_unload(part); }
