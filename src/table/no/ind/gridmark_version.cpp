// The library's release, as the host's version queries report it.
extern "C" const char* GRIDMARK_ask_release() { return "gridmark 1"; }
