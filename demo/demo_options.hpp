#pragma once
// The demo's command line.
#include <stdexcept>
#include <string>

namespace Demo {

struct Options {
    std::string data;                    // empty: the sample data built into the program
    std::string output = "demo-output";  // relative to the current folder
    bool help = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Options ParseOptions(int argc, const char* const* argv);
const char* Usage();

}  // namespace Demo
