/*
 * Keeps a process-wide table from interface names to pairs of interface pointers, filled by
 * constructing ClassInitializer objects and read by name through its two getters. The object
 * finder at the end registers itself the same way, one object serving as both interfaces, and
 * turns a text such as "A 12" into a tag.
 */
#include "kandor/interface.hpp"

#include <charconv>
#include <unordered_map>

#include "kandor/naming_context.hpp"

namespace Orvik::JAM {

namespace {

struct Interfaces {
    IJAInterface* journalled;
    IJAInterface* unjournalled;
};
// Registered at load, kept for the process.
std::unordered_map<std::string, Interfaces>& All() {
    // Built on first use, so static initialisers can register in whatever order they run, and
    // never destroyed, so destructors that run at exit can still erase from it.
    static auto& all = *new std::unordered_map<std::string, Interfaces>;
    return all;
}

class ObjectFinder final : public IQJObject {
public:
    std::uint32_t GetInterfaceIdentifier() const override { return 0x1A0B7E57; }
    int FindObject(Tag part, const TEXT_s* identifier, Tag* found) override {
        if (found) *found = NULL_TAG;
        const std::string text = TEXT_convert_to_utf8(identifier);
        // The last space splits the text, so the context name may hold spaces itself: "A B 7"
        // gives context "A B" and number 7.
        const std::size_t space = text.rfind(' ');
        if (space == std::string::npos || space == 0 || !found) return JAM_ERR_BAD_IDENTIFIER;
        std::int64_t number = 0;
        const char* digits = text.data() + space + 1;
        const auto [end, error] = std::from_chars(digits, text.data() + text.size(), number);
        // The number must fill the rest of the text: "A 7x" is refused, and so is a value beyond
        // 64 bits.
        if (error != std::errc() || end != text.data() + text.size()) return JAM_ERR_BAD_IDENTIFIER;
        *found = JAM_find_identified_object(part, text.substr(0, space).c_str(), number);
        return *found ? 0 : JAM_ERR_NO_SUCH_OBJECT;
    }
};

}  // namespace

ClassInitializer::ClassInitializer(const char* name, IJAInterface* journalled,
                                   IJAInterface* unjournalled)
    : m_name(name ? name : "") {
    All()[m_name] = Interfaces{journalled, unjournalled};
}

ClassInitializer::~ClassInitializer() { All().erase(m_name); }

IJAInterface* ClassInitializer::GetJournalledInterface(const char* name) {
    const auto found = name ? All().find(name) : All().end();
    return found == All().end() ? nullptr : found->second.journalled;
}

IJAInterface* ClassInitializer::GetUnjournalledInterface(const char* name) {
    const auto found = name ? All().find(name) : All().end();
    return found == All().end() ? nullptr : found->second.unjournalled;
}

namespace {
ObjectFinder finder;
const ClassInitializer finderInitializer("IQJObject", &finder, &finder);
}  // namespace

}  // namespace Orvik::JAM
