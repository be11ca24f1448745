/*
 * Builds the small tables that the row and column tests work on, and registers a table class
 * derived from TABNOT so tests can compare it with the plain one. The registration runs during
 * static initialisation, before a test can ask for the class by its id. BuildGrid then creates a
 * part, a table in it, and the sizes, section listing and header rows, and returns plain pointers
 * to the pieces in a Grid.
 */
#include "table/rowcol_grid.hpp"

#include <string>

#include "hostrel/entity_type.hpp"
#include "hostrel/part.hpp"
#include "table/no/ind/tabnot_module.hpp"

using namespace Orvik;

namespace RowColTest {

// Constant initialisation puts the 0 here before the constructor of registration runs, so no later
// initialiser can overwrite an id stored during registration.
constinit ClassId SubTableClassId = 0;

namespace {

class SubTable : public TABNOT {
public:
    using TABNOT::TABNOT;
};

OM::Object* CreateSubTable(void* memory, int value, void* pointer) {
    return memory ? new (memory) SubTable(value, pointer) : nullptr;
}
std::uint64_t SubTableSize(void*) { return sizeof(SubTable); }

struct Registration {
    OM::ClassRegistrant* registrant;
    Registration()
        : registrant(new OM::ClassRegistrant("RowColTest::SubTable", 0, nullptr, SubTableClassId, 1,
                                             0, 0, nullptr, "Orvik::TABNOT", "RowColTest", 0,
                                             nullptr, 1, &CreateSubTable, &SubTableSize, nullptr,
                                             nullptr)) {}
    ~Registration() { OM::ClassRegistrant::Destroy(registrant); }
} registration;

template <class T>
T* Make(ClassId cls = T::ThisClassId) {
    // A derived class id may be passed, and the new object still comes back typed as T, which is
    // how BuildGrid gets a SubTable through a TABNOT pointer.
    return T::TaggedObjectFromTag(OM_create_object(cls));
}

}  // namespace

Grid BuildGrid(const std::vector<double>& heights, const std::vector<double>& widths,
               int headerRows, ClassId tableClass) {
    Grid grid;
    // Counts across calls, so a test that builds two grids gets two part names, such as "grid 1"
    // and "grid 2".
    static int made = 0;
    grid.part = PART_create_part(("grid " + std::to_string(++made)).c_str(), PART_UNITS_MM);
    CONTEXT_set_work_part(grid.part);
    TABNOT_section_prefs_t prefs{};
    TABNOT_section_ask_default_prefs(&prefs);
    const Table::TabularNoteData data(1.0, 1.0, static_cast<int>(heights.size()),
                                      static_cast<int>(widths.size()), {0, 0, 0});
    if (tableClass == TABNOTClassId) {
        grid.table = TABNOTFactory::FromDataAndPreferences(grid.part, &data, &prefs);
    } else {
        grid.table = Make<TABNOT>(tableClass);
        grid.table->InitFromDataAndPreferences(grid.part, &data, &prefs);
    }
    // Freed after the branches join, since both ways of creating the table read the preferences.
    TABNOT_section_free_prefs(&prefs);
    grid.section = grid.table->ask_first_section();
    for (std::size_t j = 0; j < widths.size(); ++j) {
        grid.cols.push_back(grid.table->ask_ith_col(static_cast<int>(j)));
        grid.cols.back()->set_width(widths[j]);
        grid.cols.back()->init_update();
    }
    // The split deals the rows out to sections; here the first section shows them all.
    for (std::size_t i = 0; i < heights.size(); ++i) {
        grid.rows.push_back(grid.table->ask_ith_row(static_cast<int>(i)));
        grid.rows.back()->set_height(heights[i]);
        // Clears the resized flag that set_height raised, so tests start from an unresized row.
        grid.rows.back()->init_update();
        // Position -1 appends, which keeps the section's order equal to the order of heights.
        grid.section->add_row(-1, grid.rows.back());
    }
    for (int i = 0; i < headerRows; ++i) {
        // Header rows are not added to the section, so section queries on them find nothing.
        grid.headers.push_back(grid.table->create_header_row(-1));
        grid.headers.back()->set_height(1.0);
        grid.headers.back()->init_update();
    }
    return grid;
}

void MapTabularNoteTypes() {
    for (ClassId cls : {TABNOTClassId, TABNOT_sectionClassId, TABNOT_rowClassId, TABNOT_colClassId})
        RM_set_type_class_mapping(165, 0, cls);
}

}  // namespace RowColTest
