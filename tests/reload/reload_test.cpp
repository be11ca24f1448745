// A process that does not link the library loads it, starts it, unloads it and loads it again,
// as a host does: every registration goes at unload, in reverse, and comes back with fresh
// identifiers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

using namespace Orvik;

namespace {

struct Loaded {
    std::vector<std::string> names;
    std::vector<ClassId> ids;
};

// The library's own classes: the host libraries it brings along register theirs too.
bool IsLibraryClass(const std::string& name) {
    for (const char* prefix :
         {"Orvik::TABNOT", "Orvik::PLIST", "Orvik::Table::", "Orvik::Formboard::"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// The library's registrations since the given event.
Loaded RegisteredSince(std::size_t from) {
    Loaded loaded;
    const auto& events = OM::Registry::Events();
    for (std::size_t i = from; i < events.size(); ++i) {
        if (!IsLibraryClass(events[i].name)) continue;
        EXPECT_TRUE(events[i].registered) << events[i].name;
        loaded.names.push_back(events[i].name);
        loaded.ids.push_back(events[i].id);
    }
    return loaded;
}

void* Open() {
    void* handle = dlopen(GRIDMARK_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    return handle;
}

void Start(void* handle) {
    auto* entry = reinterpret_cast<void (*)()>(dlsym(handle, "GRIDMARK_init_ztufun"));
    ASSERT_NE(entry, nullptr);
    entry();
}

}  // namespace

TEST(ReloadTest, UnloadDestroysInReverseAndAReloadRegistersAfresh) {
    Host::ResetSession();
    std::size_t mark = OM::Registry::Events().size();
    void* handle = Open();
    ASSERT_NE(handle, nullptr);
    const Loaded first = RegisteredSince(mark);
    ASSERT_EQ(first.names.size(), 53u);
    EXPECT_EQ(first.names.front(), "Orvik::Formboard::CutSheetTabnotStub");
    EXPECT_EQ(first.names.back(), "Orvik::TABNOT_general_node");
    Start(handle);

    // The host session goes first (roots and hooks), then the image.
    Host::ResetSession();
    mark = OM::Registry::Events().size();
    ASSERT_EQ(dlclose(handle), 0);
    EXPECT_EQ(dlopen(GRIDMARK_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
    std::vector<std::string> destroyed;
    const auto& events = OM::Registry::Events();
    for (std::size_t i = mark; i < events.size(); ++i) {
        if (!IsLibraryClass(events[i].name)) continue;
        EXPECT_FALSE(events[i].registered) << events[i].name << " registered at unload";
        EXPECT_EQ(events[i].liveObjects, 0u) << events[i].name;
        destroyed.push_back(events[i].name);
    }
    EXPECT_EQ(destroyed, std::vector<std::string>(first.names.rbegin(), first.names.rend()));
    EXPECT_EQ(OM::Registry::FindByName("Orvik::TABNOT"), nullptr);
    EXPECT_EQ(Host::SessionResetsOutsideLoadedImages(), 0);

    mark = OM::Registry::Events().size();
    handle = Open();
    ASSERT_NE(handle, nullptr);
    const Loaded second = RegisteredSince(mark);
    EXPECT_EQ(second.names, first.names);
    for (std::size_t i = 0; i < second.ids.size() && i < first.ids.size(); ++i) {
        EXPECT_NE(second.ids[i], first.ids[i]) << second.names[i] << " kept its identifier";
        EXPECT_EQ(OM::Registry::FindByName(second.names[i])->id, second.ids[i]);
    }
    Start(handle);
    Host::ResetSession();
    EXPECT_EQ(dlclose(handle), 0);
}
