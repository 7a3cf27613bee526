// A library that loads but exports none of the entries the shell looks for.
extern "C" __attribute__((visibility("default"))) int module_version() { return 1; }
