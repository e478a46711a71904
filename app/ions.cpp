// The ion page.
#include "app/mobileapp.h"
#include "platform/diagnostics.h"

namespace saltlab {

// TEMPORARY: stands in for the ion page builder until that page lands.
void mobileapp::onnextbuttonthree() { diag("onnextbuttonthree: the ion page is not built yet"); }

}  // namespace saltlab
