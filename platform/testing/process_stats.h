// What the process holds, for soak and random-input tests.
#pragma once

#include <cstddef>

namespace saltlab {

// Resident memory of this process in bytes (0 where it cannot be read).
size_t residentMemoryBytes();

}  // namespace saltlab

namespace saltlab {
// False in sanitizer builds, whose allocators hold freed memory back, so
// resident memory says nothing about leaks there.
constexpr bool residentMemoryIsMeaningful() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return true;
#endif
}
}  // namespace saltlab
