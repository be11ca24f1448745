#pragma once
// The work view and the global work layer of the session.
#include "zentrak/tag.hpp"

// The view new entities are made in; 0 (none) in a new session.
Tag DSS_VIEW_ask_work_view();
void DSS_VIEW_set_work_view_for_test(Tag view);
// The layer new entities go to; 1 in a new session.
int LAYER_ask_global_work();
void LAYER_set_global_work_for_test(int layer);
