// Makes the software backend the program's own.
#include "platform/soft/soft_backend.h"

namespace saltlab {

Backend& backend() { return softBackend(); }

}  // namespace saltlab
