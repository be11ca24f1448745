#pragma once

// Whether the drawings keep versions of their objects. Off until set, and again after a session
// reset.
bool DRAWINGS_ask_version_objects();
void DRAWINGS_set_version_objects(bool versioned);
