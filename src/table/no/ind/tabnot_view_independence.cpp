#include "table/no/ind/tabnot_view_independence.hpp"

#include "hostrel/record.hpp"
#include "peldrin/occurrence.hpp"

namespace Orvik::Table {

void MakeViewIndependent(Tag entity) {
    const int recordType = RM__record_type_codes[25];
    // Each call drops one record, so the first count bounds the loop.
    for (int left = rm503(entity, recordType); left > 0 && rm503(entity, recordType) > 0; --left)
        rm311(entity, recordType, 1);
    rmwdsp(entity, 5, 0);
    OCC_made_occurrenced(entity);
}

}  // namespace Orvik::Table
