// The classroom page.
#include "app/mobileapp.h"
#include "platform/diagnostics.h"

namespace saltlab {

// TEMPORARY: stands in for the classroom page builder until that page lands.
void mobileapp::onnextvideobutton() { diag("onnextvideobutton: the classroom page is not built yet"); }

}  // namespace saltlab
