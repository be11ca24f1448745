/*
 * Joins folder and file names and maps drive and network names to native paths, using roots that
 * are set per drive and forgotten at a session reset.
 */
#include "zentrak/filespec.hpp"

#include <cctype>
#include <map>

#include "zentrak/session.hpp"

namespace {

struct State {
    int drive = 3;
    std::map<char, std::string> roots;  // 0 for "\\"
};
State& Get() {
    static State state;
    return state;
}
[[maybe_unused]] const bool registered =
    (Orvik::Host::AddSessionReset([] { Get() = State{}; }), true);

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string CFI_merge_filespec(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return IsSeparator(folder.back()) ? folder + name : folder + "/" + name;
}

int _getdrive() { return Get().drive; }
void CFI_set_current_drive_for_test(int drive) { Get().drive = drive; }

void CFI_set_drive_root_for_test(char drive, const std::string& directory) {
    Get().roots[drive ? static_cast<char>(std::toupper(static_cast<unsigned char>(drive))) : '\0'] =
        directory;
}

// With root "/r" for drive C, "c:\tmp\x" leaves "\tmp\x" and gives "/r/tmp/x"; "c:x" lacks the
// slash, gains one and gives "/r/x". A name with neither drive nor double backslash only has its
// backslashes turned.
std::string CFI_native_path(const std::string& name) {
    std::string rest = name;
    std::string root;
    const auto& roots = Get().roots;
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
        const auto found =
            roots.find(static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
        // Without a root for the drive the name goes back untouched, backslashes included.
        if (found == roots.end()) return name;
        root = found->second;
        rest = name.substr(2);
    } else if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') {
        const auto found = roots.find('\0');
        if (found == roots.end()) return name;
        root = found->second;
        // One of the two backslashes stays and becomes the slash after the root.
        rest = name.substr(1);
    }
    for (char& c : rest)
        if (c == '\\') c = '/';
    if (!root.empty() && !rest.empty() && rest.front() != '/') rest.insert(rest.begin(), '/');
    return root + rest;
}
