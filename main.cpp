// saltlab: qualitative analysis of salts, a lesson application.
#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <filesystem>
#include <iostream>

#include "app/mobileapp.h"
#include "platform/command_line.h"
#include "platform/diagnostics.h"
#include "platform/services/class_code.h"
#include "platform/qt/toolkit_environment.h"
#include "platform/services/real_services.h"
#include "platform/qt/window.h"

namespace {

// The window at its own size, shrunk to fit a small screen.
void showWindowed(saltlab::StageWindow& window) {
  if (auto* screen = window.screen()) {
    QSize room = screen->availableGeometry().size();
    if (window.width() > room.width() || window.height() > room.height())
      window.resize(window.size().scaled(room, Qt::KeepAspectRatio));
  }
  window.show();
}

}  // namespace

int main(int argc, char** argv) {
  // Every line on standard error is escaped, cut and rate-limited.
  saltlab::installLogHandler();
  // Read before the toolkit starts: --help and --version need no display.
  std::string program = saltlab::logLine(std::filesystem::path(argc > 0 ? argv[0] : "saltlab").filename().string());
  saltlab::CommandLine line = saltlab::parseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  switch (line.action) {
    case saltlab::CommandLine::Action::help:
      std::cout << saltlab::helpText(program);
      return 0;
    case saltlab::CommandLine::Action::version:
      std::cout << saltlab::versionText(SALTLAB_VERSION);
      return 0;
    case saltlab::CommandLine::Action::classRoom:
      // For the school's server set-up (README): the room and pin of a code.
      if (auto code = saltlab::media::normalisedClassCode(line.options.classCode); code && !code->empty()) {
        saltlab::media::ClassKeys keys = saltlab::media::classKeys("video chat", *code);
        std::cout << "room " << keys.room << "\npin " << keys.pin << "\n";
        return 0;
      }
      std::cerr << saltlab::usageError(program, "a class code has 4 to 32 characters");
      return saltlab::usageExitCode;
    case saltlab::CommandLine::Action::fail:
      std::cerr << saltlab::usageError(program, saltlab::logLine(line.error));
      return saltlab::usageExitCode;
    case saltlab::CommandLine::Action::run:
      break;
  }
  // The toolkit (and through it the web engine) gets only what is its own.
  std::vector<std::string> kept{argc > 0 ? argv[0] : "saltlab"};
  kept.insert(kept.end(), line.passThrough.begin(), line.passThrough.end());
  std::vector<char*> kitArgv;
  for (auto& a : kept) kitArgv.push_back(a.data());
  kitArgv.push_back(nullptr);
  int kitArgc = static_cast<int>(kept.size());

  // The classroom's transport: serverless, by multicast on the local
  // network, unless a classroom server is set and acceptable.
  saltlab::TransportChoice transport = saltlab::classroomTransport(SALTLAB_CLASSROOM_SERVER, line.options.classroomServer);
  if (!transport.refusal.empty()) {
    saltlab::diag("media: " + transport.refusal);
  } else if (transport.transport == saltlab::MediaSettings::Transport::Server) {
    saltlab::diag("media: classroom server " + saltlab::shownAddress(transport.serverUrl));
  }
  // A display that cannot be had ends here, in one line, not in the toolkit's abort.
  if (std::string problem = saltlab::prepareToolkitEnvironment(line.passThrough); !problem.empty()) {
    std::cerr << program << ": " << saltlab::logLine(problem) << "\n";
    return saltlab::usageExitCode;
  }
  saltlab::prepareWebEngine();  // before the application object
  QApplication app(kitArgc, kitArgv.data());
  QApplication::setApplicationVersion(SALTLAB_VERSION);
  QGuiApplication::setDesktopFileName(SALTLAB_APP_ID);  // the menu entry, for the desktop's window list
  QApplication::setWindowIcon(QIcon::fromTheme(SALTLAB_APP_ID));
  saltlab::quitOnTerminationSignals();
  saltlab::Clock clock(24);

  saltlab::SystemBrowser browser;
  saltlab::ApplicationFiles files;  // removes its temporary copies at exit
  // Says where the shipped page was found, for whoever installs the application.
  std::string page = files.resolve(saltlab::mobileapp::localPage);
  saltlab::diag(saltlab::isRegularFile(page)
                    ? "files: lesson page " + page
                    : std::string("files: no ") + saltlab::mobileapp::localPage + " next to the binary or in ../share/saltlab");
  saltlab::StageWindow* window = nullptr;
  saltlab::Services services;
  services.browser = &browser;
  services.files = &files;
  // The refusal was logged once above; the page says it in plain words.
  if (!transport.refusal.empty())
    services.classroomNotice = "the classroom server was refused: meeting on this network only";
  saltlab::TurnChoice turn;
  if (transport.transport == saltlab::MediaSettings::Transport::Server) {
    turn = saltlab::classroomTurn(SALTLAB_CLASSROOM_TURN, line.options.classroomTurn,
                                  line.options.classroomTurnCredentials.value_or(SALTLAB_CLASSROOM_TURN_CREDENTIALS));
    if (!turn.refusal.empty()) {
      saltlab::diag("media: " + turn.refusal);
      services.classroomNotice = "the relay is not set up right: meeting without it";
    } else if (!turn.shown.empty()) {
      saltlab::diag("media: TURN relay " + turn.shown);  // the address only
    }
  }
  auto media = saltlab::makeMediaService(
      {.transport = transport.transport, .serverUrl = transport.serverUrl, .turnServer = turn.server});
  services.media = media.get();
  services.makeMonitor = [](const std::string& url) { return saltlab::makeHttpMonitor(url); };
  services.makeWebPanel = [&window]() -> std::unique_ptr<saltlab::WebPanel> {
    if (!window) return nullptr;
    return saltlab::makeWebViewPanel(*window);
  };
  services.makeTextEntry = [&window](const std::string& name, int maxCharacters) -> std::unique_ptr<saltlab::TextEntry> {
    if (!window) return nullptr;
    return saltlab::makeTextEntry(*window, name, maxCharacters);
  };

  auto stage = std::make_shared<saltlab::mobileapp>(clock, services, saltlab::Addresses::fromBuild());
  saltlab::StageWindow shown(*stage);
  window = &shown;
  if (line.options.windowed) {
    showWindowed(shown);
  } else {
    // Full screen, F11 or Escape leaves it. Without a window manager the
    // request alone does not size the window, so ask for the screen too.
    if (auto* screen = shown.screen()) shown.setGeometry(screen->geometry());
    shown.showFullScreen();
  }
  int code = app.exec();
  // The web view is a child of the window: drop the panel while both exist.
  stage->view.reset();
  window = nullptr;
  return code;
}
