#include "table/no/ind/tabnot_table_services.hpp"

#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_section.hpp"

namespace Orvik::Table::Note {

int TabnotGetAlgorithmVersion(const TABNOT* table) {
    const TABNOT_section* section = table ? table->ask_first_section() : nullptr;
    return section ? section->ask_algorithm_version() : -1;
}

}  // namespace Orvik::Table::Note
