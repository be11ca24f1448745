#pragma once
// The sample data built into the program: examples/parts.csv as it was when the program was
// built.
#include <string_view>

namespace Demo {

std::string_view SampleData();
inline constexpr const char* kSampleName = "examples/parts.csv (built in)";

}  // namespace Demo
