// What the process holds, for soak and random-input tests.
#pragma once

#include <cstddef>

namespace saltlab {

// Resident memory of this process in bytes (0 where it cannot be read).
size_t residentMemoryBytes();

}  // namespace saltlab
