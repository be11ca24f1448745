#pragma once
// Upgrades of parts written by earlier releases. A part file names the release that wrote it
// (hostrel/part_file.hpp); after loading one of an earlier release the host makes the part the
// work part and runs every upgrade of a later release, in release order and, within a release,
// in the order declared. One that fails unloads the part; the error names file and upgrade.
#include <string>
#include <string_view>

#include "zentrak/tag.hpp"

inline constexpr int PART_ERR_UPGRADE = 640302;  // an upgrade of a loaded part failed

// The releases in order; the last one is the release of this host, which upgrades nothing.
inline constexpr std::string_view PART_releases[] = {"v15", "v16", "v17", "v18",
                                                     "qj2", "qj3", "qj4", "qj6"};
inline constexpr std::string_view PART_current_release = "qj6";

// -1 for a word that names no release.
int PART_ask_release_index(std::string_view release);

using PART_upgrade_t = void (*)();
// An upgrade that brings parts up to the release, declared at load of the library that offers it
// and withdrawn at its unload. A later declaration of the name stands in for an earlier one until
// it is withdrawn.
void PART_declare_upgrade(std::string_view release, const char* name, PART_upgrade_t upgrade);
void PART_withdraw_upgrade(const char* name, PART_upgrade_t upgrade);
// Runs the upgrades after the release on the part (made the work part first).
void PART_run_upgrades(Tag part, std::string_view release, const std::string& fileName);
