/*
 * Keeps module and interface tables in memory for the whole process. A module is registered with a
 * map of symbols, LDR_load_image returns a pointer to its entry as the handle, and LDR_find_symbol
 * looks names up through that handle. Interface pointers sit in a separate table keyed by library
 * and type name. Everything shares one State, which a session reset empties.
 */
#include "zentrak/loader.hpp"

#include <memory>

#include "zentrak/error.hpp"
#include "zentrak/session.hpp"

// What a handle points to. The flag tells a registered module from an entry that a reset has
// emptied but kept.
struct LDR_image_s {
    bool registered = false;
    std::unordered_map<std::string, void*> symbols;
};

namespace {

struct State {
    // Images are kept for the process so that handles never dangle; a reset only empties them.
    std::unordered_map<std::string, std::unique_ptr<LDR_image_s>> images;
    std::unordered_map<std::string, void*> interfaces;
    std::unordered_map<std::string, int> loadErrors;
    std::unordered_map<std::string, int> loadCounts;
};

// Never destroyed: other libraries' static objects may still call in at exit.
State& S() {
    // Being local to the function, the state is built on first use, so static initialisers of
    // other files may call in early.
    static State& state = *new State;
    return state;
}

// Names are C strings, so a NUL cannot occur inside either and the pair stays unambiguous.
std::string InterfaceKey(const char* library, const char* typeName) {
    // Without the separator "ab" with "c" and "a" with "bc" would both give "abc".
    std::string key(library);
    key.push_back('\0');
    return key += typeName;
}

void Reset() {
    State& state = S();
    for (auto& [name, image] : state.images) *image = LDR_image_s{};
    state.interfaces.clear();
    state.loadErrors.clear();
    state.loadCounts.clear();
}

const bool kResetRegistered = (Orvik::Host::AddSessionReset(&Reset), true);

}  // namespace

void LDR_register_module(const char* name, std::unordered_map<std::string, void*> symbols) {
    if (!name) GM_INTERNAL("LDR_register_module: no module name");
    auto& image = S().images[name];
    // Registering a name again refills the same entry, so handles already given out see the new
    // symbols; the old ones are replaced, not merged.
    if (!image) image = std::make_unique<LDR_image_s>();
    *image = LDR_image_s{true, std::move(symbols)};
}

LDR_handle_t LDR_load_image(const char* name, int /*flags*/) {
    if (!name) return nullptr;
    // Counted before the checks, so failed attempts count too.
    ++S().loadCounts[name];
    if (const auto error = S().loadErrors.find(name); error != S().loadErrors.end())
        GM_RAISE(error->second, "Cannot load the module %s", name);
    const auto found = S().images.find(name);
    if (found == S().images.end() || !found->second->registered) return nullptr;
    return found->second.get();
}

void LDR_set_load_error_for_test(const char* name, int code) {
    if (!name) GM_INTERNAL("LDR_set_load_error_for_test: no module name");
    if (code == 0)
        S().loadErrors.erase(name);
    else
        S().loadErrors[name] = code;
}

int LDR_ask_load_count_for_test(const char* name) {
    if (!name) return 0;
    const auto found = S().loadCounts.find(name);
    return found == S().loadCounts.end() ? 0 : found->second;
}

void* LDR_find_symbol(LDR_handle_t image, const char* symbol) {
    if (!image || !symbol) return nullptr;
    const auto found = image->symbols.find(symbol);
    // A symbol registered as null reads the same as a missing one.
    return found == image->symbols.end() ? nullptr : found->second;
}

namespace Orvik::System {

void* LibraryCallbackRegistrant::GetInterfaceInternal(const char* library, const char* typeName) {
    if (!library || !typeName) return nullptr;
    const auto found = S().interfaces.find(InterfaceKey(library, typeName));
    return found == S().interfaces.end() ? nullptr : found->second;
}

void LibraryCallbackRegistrant::InstallInterface(const char* library, const char* typeName,
                                                 void* iface) {
    if (!library || !typeName) GM_INTERNAL("InstallInterface: no library or type name");
    S().interfaces[InterfaceKey(library, typeName)] = iface;
}

void LibraryCallbackRegistrant::RemoveInterface(const char* library, const char* typeName) {
    if (!library || !typeName) return;
    S().interfaces.erase(InterfaceKey(library, typeName));
}

}  // namespace Orvik::System
