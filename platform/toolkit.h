// Starting the toolkit that platform/ is built on, for programs that have no
// window (tests, tools, benchmarks).
#pragma once

namespace saltlab {

// Makes sure a GUI application object exists (with the offscreen platform
// where there is no display). Safe to call any number of times.
void ensureToolkit();

// Hands freed memory back to the system at once, where the platform can
// (nothing elsewhere).
void reclaimMemory();

}  // namespace saltlab
