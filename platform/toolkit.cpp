#include "platform/toolkit.h"

#include "platform/services/real_services.h"

#include <malloc.h>

#include <QCoreApplication>
#include <QApplication>
#include <cstdlib>

namespace saltlab {

void ensureToolkit() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "saltlab";
  static char* argv[] = {name, nullptr};
  // A widget application, so the web panel can be shown here too.
  prepareWebEngine();
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

void reclaimMemory() { malloc_trim(0); }

}  // namespace saltlab
