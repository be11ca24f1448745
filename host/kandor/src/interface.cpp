#include "kandor/interface.hpp"

#include <unordered_map>

namespace Orvik::JAM {

namespace {

struct Interfaces {
    IJAInterface* journalled;
    IJAInterface* unjournalled;
};
// Registered at load, kept for the process.
std::unordered_map<std::string, Interfaces>& All() {
    static auto& all = *new std::unordered_map<std::string, Interfaces>;
    return all;
}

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

}  // namespace Orvik::JAM
