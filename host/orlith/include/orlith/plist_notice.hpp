#pragma once
// What the annotation library is told about parts-list updates: while one runs, ID symbols that
// the parts list changes do not ask it back for an update.

void PLIST__set_in_plist_update(bool running);
bool PLIST__ask_in_plist_update();
