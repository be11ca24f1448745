#pragma once

// The library's initialisation entry, called by the host once after load: starts the table and
// parts-list modules (once per host session) and makes the two module roots while they are
// missing. Raises the error that refused the library's registrations at load.
extern "C" void GRIDMARK_init_ztufun();
