// saltlab: qualitative analysis of salts, a lesson application.
#include <QApplication>
#include <QScreen>

#include "app/mobileapp.h"
#include "platform/inert_services.h"
#include "platform/window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  saltlab::Clock clock(24);
  static saltlab::InertServices stand_ins;  // replaced by the real services
  auto stage = std::make_shared<saltlab::mobileapp>(clock, stand_ins.services(), saltlab::Addresses::fromBuild());
  saltlab::StageWindow window(*stage);
  // Full screen, F11 or Escape leaves it. Without a window manager the
  // request alone does not size the window, so ask for the screen too.
  if (auto* screen = window.screen()) window.setGeometry(screen->geometry());
  window.showFullScreen();
  return app.exec();
}
