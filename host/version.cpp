// The host library's version, shown by lumen --version.
extern "C" const char* lumen_version() { return "0.1.0"; }
