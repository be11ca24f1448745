/*
 * Writes the sheets' pictures and the part files, and tests whether a part comes back unchanged
 * from disk. Each file goes through WriteAtomically. SaveAndReload draws the sheets in memory
 * before it unloads the part, as those pictures are the measure for the reloaded one. The tag
 * passed to it is spent afterwards, and work goes on with RoundTrip::part.
 */
#include "demo_output.hpp"

#include <fstream>

#include "demo_table.hpp"
#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "molvane/drawing.hpp"
#include "orlith/svg_render.hpp"

namespace Demo {

namespace {

// Both files are read on every turn, so a file that merely ends earlier also counts as different:
// 3 lines against the same 3 and 2 more give 4.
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

void WriteAtomically(const std::filesystem::path& path,
                     const std::function<void(const std::filesystem::path&)>& write) {
    std::filesystem::path temporary = path;
    temporary += ".partial";
    struct Remover {
        const std::filesystem::path& file;
        bool done = false;
        ~Remover() {
            // The overload with an error code does not throw; an exception leaving this destructor
            // would end the program.
            std::error_code ignored;
            if (!done) std::filesystem::remove(file, ignored);
        }
    } remover{temporary};
    write(temporary);
    std::filesystem::rename(temporary, path);
    // Set only after the rename, so that a rename that throws also has the temporary file removed.
    remover.done = true;
}

std::vector<std::filesystem::path> WriteSheets(const std::vector<Tag>& sheets,
                                               const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> written;
    for (const Tag sheet : sheets) {
        const std::filesystem::path path = folder / (DWG_ask_name(sheet) + ".svg");
        WriteAtomically(path, [&](const std::filesystem::path& temporary) {
            ORLITH_write_sheet_svg(sheet, temporary.c_str());
        });
        written.push_back(path);
    }
    return written;
}

RoundTrip SaveAndReload(Tag part, const std::filesystem::path& folder) {
    RoundTrip trip;
    const std::string name = PART_ask_name(part);
    trip.saved = folder / (name + ".prt");
    trip.reloaded = folder / (name + "-reloaded.prt");
    std::vector<std::pair<std::string, std::string>> pictures;
    for (const Tag sheet : SheetsOf(part))
        pictures.emplace_back(DWG_ask_name(sheet), ORLITH_render_sheet_svg(sheet));
    WriteAtomically(trip.saved, [&](const std::filesystem::path& temporary) {
        PART_save(part, temporary.c_str());
    });
    PART_unload(part);
    trip.part = PART_load(trip.saved.c_str());
    WriteAtomically(trip.reloaded, [&](const std::filesystem::path& temporary) {
        PART_save(trip.part, temporary.c_str());
    });
    trip.firstDifference = FirstDifferentLine(trip.saved, trip.reloaded);
    for (const auto& [sheetName, picture] : pictures) {
        const Tag sheet = DWG_ask_drawing_by_name(trip.part, sheetName.c_str());
        // A sheet the reload lost is caught by the first test, before anything tries to draw it.
        if (sheet == NULL_TAG || ORLITH_render_sheet_svg(sheet) != picture) {
            trip.differentSheet = sheetName;
            break;
        }
    }
    return trip;
}

}  // namespace Demo
