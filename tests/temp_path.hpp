#pragma once
// A path in the temporary folder that no other test process uses: the suites of several builds
// run at the same time on one machine, each test in a process of its own.
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path TempPathOfThisProcess(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}
