#pragma once
// The run-time environment of the host: whether it runs under the PDM manager.

bool RTENV_ask_ztmanager_active();
// Off in a fresh session.
void RTENV_set_ztmanager_active_for_test(bool active);
// How often the host was asked since the session started.
int RTENV_nm_ztmanager_asks_for_test();
