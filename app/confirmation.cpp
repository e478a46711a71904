// The confirmation page.
#include "app/mobileapp.h"
#include "platform/diagnostics.h"

namespace saltlab {

// TEMPORARY: stands in for the confirmation page builder until that page lands.
void mobileapp::onnextbuttonfour() { diag("onnextbuttonfour: the confirmation page is not built yet"); }

}  // namespace saltlab
