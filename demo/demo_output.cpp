#include "demo_output.hpp"

#include <fstream>

#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "molvane/drawing.hpp"
#include "orlith/svg_render.hpp"

namespace Demo {

namespace {

int FirstDifferentLine(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::ifstream left(a);
    std::ifstream right(b);
    std::string l;
    std::string r;
    for (int line = 1;; ++line) {
        const bool moreLeft = static_cast<bool>(std::getline(left, l));
        const bool moreRight = static_cast<bool>(std::getline(right, r));
        if (!moreLeft && !moreRight) return 0;
        if (moreLeft != moreRight || l != r) return line;
    }
}

}  // namespace

std::vector<std::filesystem::path> WriteSheets(const std::vector<Tag>& sheets,
                                               const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> written;
    for (const Tag sheet : sheets) {
        const std::filesystem::path path = folder / (DWG_ask_name(sheet) + ".svg");
        ORLITH_write_sheet_svg(sheet, path.c_str());
        written.push_back(path);
    }
    return written;
}

RoundTrip SaveAndReload(Tag part, const std::filesystem::path& folder) {
    RoundTrip trip;
    const std::string name = PART_ask_name(part);
    trip.saved = folder / (name + ".prt");
    trip.reloaded = folder / (name + "-reloaded.prt");
    PART_save(part, trip.saved.c_str());
    PART_unload(part);
    trip.part = PART_load(trip.saved.c_str());
    PART_save(trip.part, trip.reloaded.c_str());
    trip.firstDifference = FirstDifferentLine(trip.saved, trip.reloaded);
    return trip;
}

}  // namespace Demo
