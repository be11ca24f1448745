#pragma once

namespace Orvik {

// What a loaded table must be before its part is reported loaded; the check is added to the
// object manager by the library's load-time list and withdrawn at unload.
void TABNOT_add_load_check();
void TABNOT_remove_load_check();

}  // namespace Orvik
