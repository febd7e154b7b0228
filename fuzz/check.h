#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quorvane::test {

// Stops the run when a property does not hold; libFuzzer then keeps the input as a crash.
inline void check(bool holds, const std::string& property) {
  if (holds) return;
  std::fprintf(stderr, "Property does not hold: %s\n", property.c_str());
  std::abort();
}

}  // namespace quorvane::test
