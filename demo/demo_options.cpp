/*
 * Turns the command line into an Options value and holds the help text. Arguments are read once,
 * left to right, and the first one that does not fit ends the reading with a UsageError, so no
 * half-read Options reaches the caller. The help text spells out the default folder by hand and
 * has to change together with Options::output.
 */
#include "demo_options.hpp"

#include <string_view>

namespace Demo {

Options ParseOptions(int argc, const char* const* argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        std::string* target = arg == "--data"     ? &options.data
                              : arg == "--output" ? &options.output
                                                  : nullptr;
        if (!target) throw UsageError("unknown option \"" + std::string(arg) + "\" (see --help)");
        // An empty value is refused because an empty data field stands for the built-in sample.
        // Any other word is taken as it is, so "--data --help" names a file "--help".
        if (i + 1 >= argc || std::string_view(argv[i + 1]).empty())
            throw UsageError(std::string(arg) + " needs a value (see --help)");
        *target = argv[++i];
    }
    return options;
}

const char* Usage() {
    return "Usage: gridmark-demo [--data <file>] [--output <folder>] [--help]\n"
           "\n"
           "Builds a tabular note from the data on an A3 sheet of a millimetre part, updates it\n"
           "(formats, formulas, fit methods, split into sections with repeated header rows),\n"
           "writes every sheet as SVG, saves the part, loads it back and compares the two files.\n"
           "\n"
           "  --data <file>      table data (format: examples/README.md); without it, the sample\n"
           "                     examples/parts.csv built into the program\n"
           "  --output <folder>  where the pictures and part files go (default: demo-output,\n"
           "                     made when missing)\n"
           "  --help             this text\n";
}

}  // namespace Demo
