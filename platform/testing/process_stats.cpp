/*
 * Reads the resident page count from /proc/self/statm and scales it by the page size.
 */
#include "platform/testing/process_stats.h"

#include <unistd.h>

#include <fstream>

namespace saltlab {

size_t residentMemoryBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t total = 0, resident = 0;
  if (!(statm >> total >> resident)) return 0;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace saltlab
