#pragma once

namespace Orvik::Table {

// Units name here how their session state resets; the load-time list hands all of them to the
// host as one reset and withdraws it before unload, so no host hook outlives the library.
// Answers true, to initialise a unit's static flag.
bool AddLibrarySessionReset(void (*reset)());
// Runs every reset added, in the order added.
void RunLibrarySessionResets();

}  // namespace Orvik::Table
