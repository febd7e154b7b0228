#pragma once

#include <cstdlib>
#include <memory>

namespace quorvane::test {

// A reply of xcb, freed with the object.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> own(Reply* reply) {
  return Owned<Reply>(reply, &std::free);
}

}  // namespace quorvane::test
