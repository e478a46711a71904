// The introduction page.
#include "app/mobileapp.h"

namespace saltlab {

void mobileapp::init() {
  registerClickTracer();
  output = addSharedField(titleFormat(), 0, 0);
  setTitle("INTRODUCTION");
  cin = addSharedField(lessonFormat(), 191.6, 77.1);
  cout = addSharedField(lessonFormat(), 219.55, 318.45);
}

}  // namespace saltlab
