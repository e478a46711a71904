#include "platform/toolkit.h"

#include <malloc.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>

namespace saltlab {

void ensureToolkit() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "saltlab";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

void reclaimMemory() { malloc_trim(0); }

}  // namespace saltlab
