// saltlab: qualitative analysis of salts, a lesson application.
#include <QApplication>

#include "app/mobileapp.h"
#include "platform/real_services.h"
#include "platform/window.h"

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
  shown.showFullScreen();  // F11 or Escape leaves full screen
  int code = app.exec();
  // The web view is a child of the window: drop the panel while both exist.
  stage->view.reset();
  window = nullptr;
  return code;
}
