// saltlab: qualitative analysis of salts, a lesson application.
#include <QApplication>

#include "app/mobileapp.h"
#include "platform/inert_services.h"
#include "platform/window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  saltlab::Clock clock(24);
  static saltlab::InertServices stand_ins;  // replaced by the real services
  auto stage = std::make_shared<saltlab::mobileapp>(clock, stand_ins.services(), saltlab::Addresses::fromBuild());
  saltlab::StageWindow window(*stage);
  window.showFullScreen();  // F11 or Escape leaves full screen
  return app.exec();
}
