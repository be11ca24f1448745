#pragma once
#include <string>
#include <unordered_map>

// The host's module loader. Nothing is loaded from a path: a module exists once host code or a
// test registers it in-process, and only for the session.

struct LDR_image_s;
// Stays valid for the process, so a caller may keep one across sessions; after a reset it finds
// no symbols until its module is registered again.
using LDR_handle_t = LDR_image_s*;

// Makes `name` loadable with these symbols, replacing any it had.
void LDR_register_module(const char* name, std::unordered_map<std::string, void*> symbols);
// Null for a module that is not registered. The flags are the host's; 0 is the only one used.
// Raises the code a test set for the name, if any.
LDR_handle_t LDR_load_image(const char* name, int flags);
// From now on loading `name` raises a host error with this code (0: loads again). Session state.
void LDR_set_load_error_for_test(const char* name, int code);
// Loads of `name` asked for since the session started, failed ones included.
int LDR_ask_load_count_for_test(const char* name);
// Null when the image or the symbol is missing.
void* LDR_find_symbol(LDR_handle_t image, const char* symbol);

namespace Orvik::System {

// Interfaces that other libraries offer under their library name and the interface's type name.
class LibraryCallbackRegistrant {
public:
    // Null when the library offers no such interface in this session.
    static void* GetInterfaceInternal(const char* library, const char* typeName);
    static void InstallInterface(const char* library, const char* typeName, void* iface);
    static void RemoveInterface(const char* library, const char* typeName);
};

}  // namespace Orvik::System
