/*
 * Both calls go straight to the platform's backend, which does the work.
 */
#include "platform/toolkit.h"

#include "platform/backend.h"

namespace saltlab {

void ensureToolkit() { backend().start(); }

void reclaimMemory() { backend().reclaimMemory(); }

}  // namespace saltlab
