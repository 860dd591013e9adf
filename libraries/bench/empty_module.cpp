// A library with nothing in it but an empty LibExit: the floor of the load
// benchmark.
extern "C" __attribute__((visibility("default"))) void LibExit() {}
