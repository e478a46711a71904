// The gas page.
#include "app/mobileapp.h"
#include "platform/diagnostics.h"

namespace saltlab {

// TEMPORARY: stands in for the gas page builder until that page lands.
void mobileapp::ongobuttontwo() { diag("ongobuttontwo: the gas page is not built yet"); }

}  // namespace saltlab
