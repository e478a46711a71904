// The four sample groups of the heating page.
#include "app/mobileapp.h"
#include "platform/diagnostics.h"

namespace saltlab {

// TEMPORARY: the groups open once the heating experiments land.
void mobileapp::oncarbonatef() { diag("oncarbonatef: the carbonate group is not built yet"); }
void mobileapp::onitratef() { diag("onitratef: the nitrate group is not built yet"); }
void mobileapp::onsulphatef() { diag("onsulphatef: the sulphate group is not built yet"); }
void mobileapp::onchloridef() { diag("onchloridef: the chloride group is not built yet"); }

}  // namespace saltlab
