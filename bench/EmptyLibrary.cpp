// A shared library with nothing in it but one query: what loading costs when the library
// itself adds nothing.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t EMPTY_QUERY() { return 300; }
