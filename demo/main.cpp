// gridmark-demo: a tabular note built from sample data, updated, drawn on its sheets as SVG, and
// saved and loaded back. See --help.
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "demo_automation.hpp"
#include "demo_data.hpp"
#include "demo_options.hpp"
#include "demo_output.hpp"
#include "demo_plist.hpp"
#include "demo_sample.hpp"
#include "demo_table.hpp"
#include "molvane/drawing.hpp"
#include "table/no/ind/plist.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/error.hpp"

namespace fs = std::filesystem;

namespace {

// Resolves the data source: an empty data option selects the built-in sample, anything else is
// taken as a file path. source is filled on both paths, because Run prints it and hands it to
// BuildPart to name the data in error messages.
Demo::Data ReadInput(const Demo::Options& options, std::string* source) {
    if (!options.data.empty()) {
        *source = options.data;
        return Demo::ReadDataFile(options.data);
    }
    *source = Demo::kSampleName;
    std::istringstream in{std::string(Demo::SampleData())};
    return Demo::ReadData(in, *source);
}

// Uses the error_code form of create_directories so that a failure becomes a UsageError, which
// main turns into exit code 2. A folder that already exists is no error. The is_directory test
// adds the case where nothing was reported but the path is still no folder, and the message then
// has no system text after it.
fs::path MakeFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder))
        throw Demo::UsageError("cannot make the output folder \"" + folder + "\"" +
                               (error ? ": " + error.message() : ""));
    // The normalising is textual and resolves no symbolic links: run from /tmp, "a/../out" becomes
    // /tmp/out.
    return fs::absolute(folder).lexically_normal();
}

// Sections per sheet, in the order the table continues.
std::string SectionsBySheet(const Orvik::TABNOT* table, const std::vector<Tag>& sheets) {
    std::string text;
    // Walks all the sections once per sheet, so three sections split two and one over sheets S1
    // and S2 give "2 on S1, 1 on S2". A sheet without sections still appears, with 0, and a
    // section on a drawing outside the list is counted nowhere.
    for (const Tag sheet : sheets) {
        int count = 0;
        for (int s = 0; s < table->ask_nm_sections(); ++s)
            count += DWG_ask_drawing_of_object(table->ask_ith_section(s)->GetTag()) == sheet;
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " on " + DWG_ask_name(sheet);
    }
    return text;
}

// Runs the stages in a fixed order and returns 1 at the first check that fails, so later stages do
// not run. Progress goes to standard output and the detail of a difference to standard error.
// Input and folder come first, so bad data or an unusable folder ends the run before a part is
// built.
int Run(const Demo::Options& options) {
    std::string source;
    const Demo::Data data = ReadInput(options, &source);
    const fs::path folder = MakeFolder(options.output);

    const Demo::Built built = Demo::BuildPart(data, "gridmark-demo", source);
    const std::vector<Tag> sheets = Demo::SheetsOf(built.part);
    // The header row count is fixed text; the other figures come from the data and the built
    // table.
    std::cout << "Table \"" << data.title << "\" from " << source << ": " << data.rows.size()
              << " rows, " << data.columns.size() << " columns, 2 header rows\n"
              << "Updated and split into " << built.table->ask_nm_sections() << " sections ("
              << SectionsBySheet(built.table, sheets) << ")\n";
    // The pictures, like the section counts above, are taken before the round trip, which unloads
    // the part. Nothing after SaveAndReload may use built.table or the sheet tags.
    const std::vector<fs::path> pictures = Demo::WriteSheets(sheets, folder);

    const Demo::RoundTrip trip = Demo::SaveAndReload(built.part, folder);
    std::cout << "Part saved, unloaded, loaded back and saved again: ";
    // Zero means that the two saves agree. The files are compared before the drawings, so if both
    // differ only the file difference is reported.
    if (trip.firstDifference != 0) {
        std::cout << "the files differ\n";
        std::cerr << "gridmark-demo: " << trip.reloaded.string() << ":" << trip.firstDifference
                  << ": differs from " << trip.saved.string() << "\n";
        return 1;
    }
    if (!trip.differentSheet.empty()) {
        std::cout << "the sheets draw differently\n";
        std::cerr << "gridmark-demo: sheet " << trip.differentSheet
                  << " draws differently after the reload\n";
        return 1;
    }
    std::cout << "the two files are the same and every sheet draws the same\n";
    // A parts list filled from an assembly, which then changes.
    const Demo::BuiltPartsList plist = Demo::BuildPartsListPart("gridmark-demo-plist");
    // Must be read before ChangeAssembly, since the same list is asked again for the count
    // afterwards.
    const int before = plist.plist->ask_nm_rows();
    // Grouping comes before the change so that the StackedCallouts check shows whether the stack
    // survived it. Grouped afterwards, the callouts would prove nothing about the change.
    Demo::GroupCallouts(plist);
    Demo::ChangeAssembly(plist);
    std::cout << "Parts list of an assembly: " << before << " rows, " << plist.plist->ask_nm_rows()
              << " after a component was added, two deleted and a quantity changed\n";
    const int grouped = Demo::StackedCallouts(plist);
    std::cout << "Callouts of the cable, the bolts and the axle stacked into one callout group: ";
    // Three is one callout each for the cable, the bolts and the axle; a change to what
    // GroupCallouts stacks must change this number and both messages.
    if (grouped != 3) {
        std::cout << "the group lost its stack\n";
        std::cerr << "gridmark-demo: " << grouped << " of 3 callouts stacked after the change\n";
        return 1;
    }
    std::cout << "it keeps its stack through the changes\n";
    // Drawn after the change and before the part is unloaded, so the picture shows the changed
    // list.
    const std::vector<fs::path> plistPictures = Demo::WriteSheets({plist.sheet}, folder);
    const Demo::RoundTrip plistTrip = Demo::SaveAndReload(plist.part, folder);
    std::cout << "Parts-list part saved, unloaded, loaded back and saved again: ";
    if (plistTrip.firstDifference != 0) {
        std::cout << "the files differ\n";
        std::cerr << "gridmark-demo: " << plistTrip.reloaded.string() << ":"
                  << plistTrip.firstDifference << ": differs from " << plistTrip.saved.string()
                  << "\n";
        return 1;
    }
    if (!plistTrip.differentSheet.empty()) {
        std::cout << "the sheets draw differently\n";
        std::cerr << "gridmark-demo: sheet " << plistTrip.differentSheet
                  << " draws differently after the reload\n";
        return 1;
    }
    std::cout << "the two files are the same and every sheet draws the same\n";
    // An automation client's script, journalled, then played back on a fresh host.
    const Demo::Replay replay = Demo::RecordAndReplay("gridmark-demo-automation", folder);
    std::cout << "Automation script (12 x 3 table through the exported functions) journalled and "
                 "played back on a fresh host: "
              << replay.calls << " calls, ";
    // Any one of the three failures fails the replay, but only one is named: the first mismatching
    // call, else the part, else the journal. If the part and the journal both differ with no
    // mismatching call, the message mentions just the part.
    if (!replay.firstMismatch.empty() || !replay.samePart || !replay.sameJournal) {
        std::cout << "the replay differs\n";
        std::cerr << "gridmark-demo: "
                  << (!replay.firstMismatch.empty() ? replay.firstMismatch
                      : !replay.samePart            ? std::string("the replayed part differs")
                                         : std::string("the replay journals differently"))
                  << "\n";
        return 1;
    }
    std::cout
        << "every status and result the same, the parts and the journals equal\n\nOutput folder: "
        << folder.string() << "\n";
    // The file list is reached only when every check has passed; a run that ends early prints no
    // list.
    for (const fs::path& file : pictures) std::cout << "  " << file.filename().string() << "\n";
    for (const fs::path& file : plistPictures)
        std::cout << "  " << file.filename().string() << "\n";
    // The five entries must all have the same type, because the loop deduces one list type from
    // the braces.
    for (const fs::path& file :
         {trip.saved, trip.reloaded, plistTrip.saved, plistTrip.reloaded, replay.journal})
        std::cout << "  " << file.filename().string() << "\n";
    return 0;
}

}  // namespace

// Exit codes are 0 for help or a run whose checks all pass, 1 for a data error, a host error or a
// difference found, and 2 for a UsageError. Option parsing sits inside the try block so that its
// errors are reported the same way.
int main(int argc, char** argv) {
    try {
        const Demo::Options options = Demo::ParseOptions(argc, argv);
        // Answered before Run, so asking for help creates no folder and no part.
        if (options.help) {
            std::cout << Demo::Usage();
            return 0;
        }
        return Run(options);
    } catch (const Demo::UsageError& error) {
        std::cerr << "gridmark-demo: " << error.what() << "\n";
        return 2;
    } catch (const Demo::DataError& error) {
        std::cerr << "gridmark-demo: " << error.what() << "\n";
        return 1;
    } catch (const Orvik::Error::Exception& error) {
        std::cerr << "gridmark-demo: " << error.what() << "\n";
        return 1;
    }
}
