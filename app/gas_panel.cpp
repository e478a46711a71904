// The gas test panel.
#include "app/gas_tests.h"
#include "app/stage_helpers.h"

namespace saltlab {

void toggleGasPanel(mobileapp& app, const GasTest& row) {
  auto siblings = othersThan(app.gasButtons(), (app.*row.button).get());
  siblings.push_back(app.nextbuttonthree.get());
  app.togglePanel(app.showing, siblings, {}, {});
}

void mobileapp::onwatereffect() {}

}  // namespace saltlab
