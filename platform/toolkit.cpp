#include "platform/toolkit.h"

#include "platform/services/real_services.h"

#include <QCoreApplication>
#include <QApplication>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// Where the C library cannot hand memory back (elsewhere than glibc), nothing.
void reclaimMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace saltlab
