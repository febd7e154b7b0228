// The fuzz build marks the edges an input takes with a flag each (see the top CMakeLists.txt),
// which this clang's libFuzzer does not read. Flags are bytes that are 0 or 1, as 8-bit counters
// that never count past one, in the order of the table of the edges' addresses: handed over as
// counters, they tell libFuzzer which edges each input takes, and it clears them before each.
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);

extern "C" void __sanitizer_cov_bool_flag_init(bool* start, bool* stop) {
  __sanitizer_cov_8bit_counters_init(reinterpret_cast<std::uint8_t*>(start), reinterpret_cast<std::uint8_t*>(stop));
}
