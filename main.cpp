// saltlab: qualitative analysis of salts, a lesson application.
#include <QApplication>
#include <QScreen>

#include "app/mobileapp.h"
#include "platform/services/real_services.h"
#include "platform/qt/window.h"

int main(int argc, char** argv) {
  saltlab::prepareWebEngine();  // before the application object
  QApplication app(argc, argv);
  saltlab::quitOnTerminationSignals();
  saltlab::Clock clock(24);

  saltlab::SystemBrowser browser;
  saltlab::ApplicationFiles files;  // removes its temporary copies at exit
  saltlab::StageWindow* window = nullptr;
  saltlab::Services services;
  services.browser = &browser;
  services.files = &files;
  services.makeMonitor = [](const std::string& url) { return saltlab::makeHttpMonitor(url); };
  services.makeWebPanel = [&window]() -> std::unique_ptr<saltlab::WebPanel> {
    if (!window) return nullptr;
    return saltlab::makeWebViewPanel(*window);
  };

  auto stage = std::make_shared<saltlab::mobileapp>(clock, services, saltlab::Addresses::fromBuild());
  saltlab::StageWindow shown(*stage);
  window = &shown;
  // Full screen, F11 or Escape leaves it. Without a window manager the
  // request alone does not size the window, so ask for the screen too.
  if (auto* screen = shown.screen()) shown.setGeometry(screen->geometry());
  shown.showFullScreen();
  int code = app.exec();
  // The web view is a child of the window: drop the panel while both exist.
  stage->view.reset();
  window = nullptr;
  return code;
}
