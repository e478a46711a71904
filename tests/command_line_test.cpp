// The command line: our options, what passes through to the toolkit and the
// web engine, and the binary's answers to --help, --version and mistakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/command_line.h"
#include "platform/services/real_services.h"
#include "platform/toolkit.h"
#include "subprocess.h"
#include "virtual_display.h"

using namespace saltlab;
namespace fs = std::filesystem;
using Action = CommandLine::Action;
using Args = std::vector<std::string>;

namespace {

struct Case {
  Args args;
  Action action = Action::run;
  bool windowed = false;
  Args passThrough;
  std::string error;  // for fail
};

void expectParses(const Case& c, std::span<const OptionRow> rows = ownOptions()) {
  std::string shown;
  for (auto& a : c.args) shown += "[" + a + "]";
  CommandLine line = parseCommandLine(c.args, rows);
  EXPECT_EQ(line.action, c.action) << shown;
  EXPECT_EQ(line.options.windowed, c.windowed) << shown;
  EXPECT_EQ(line.passThrough, c.passThrough) << shown;
  EXPECT_EQ(line.error, c.error) << shown;
}

TEST(CommandLine, OwnOptionsToolkitOptionsAndMistakes) {
  const Case cases[] = {
      {.args = {}},
      {.args = {"--windowed"}, .windowed = true},
      {.args = {"--help"}, .action = Action::help},
      {.args = {"-h"}, .action = Action::help},
      {.args = {"--version"}, .action = Action::version},
      {.args = {"--version", "--help"}, .action = Action::help},
      {.args = {"--help", "--version"}, .action = Action::help},
      {.args = {"--bogus"}, .action = Action::fail, .error = "unknown option '--bogus'"},
      {.args = {"--help", "--bogus"}, .action = Action::fail, .error = "unknown option '--bogus'"},
      {.args = {"-x"}, .action = Action::fail, .error = "unknown option '-x'"},
      {.args = {"--"}, .action = Action::fail, .error = "unknown option '--'"},
      {.args = {"lessons"}, .action = Action::fail, .error = "unexpected argument 'lessons'"},
      {.args = {"--windowed=yes"}, .action = Action::fail, .error = "option '--windowed' takes no value"},
      // The toolkit's options pass through with their values, in order; ours are taken out.
      {.args = {"-platform", "offscreen", "--windowed", "-reverse"},
       .windowed = true,
       .passThrough = {"-platform", "offscreen", "-reverse"}},
      {.args = {"--platform", "xcb", "-display", ":3"}, .passThrough = {"--platform", "xcb", "-display", ":3"}},
      {.args = {"-style=fusion", "--stylesheet", "a.qss"}, .passThrough = {"-style=fusion", "--stylesheet", "a.qss"}},
      {.args = {"-qmljsdebugger=port:3768"}, .passThrough = {"-qmljsdebugger=port:3768"}},
      // A value the toolkit would not read, or no value at all, is a mistake.
      {.args = {"-platform=offscreen"},
       .action = Action::fail,
       .error = "option '-platform' takes its value as the next word"},
      {.args = {"--windowed", "-platform"}, .action = Action::fail, .error = "option '-platform' needs a value"},
      {.args = {"-qmljsdebugger"}, .action = Action::fail, .error = "option '-qmljsdebugger' needs '=VALUE'"},
      // The web engine's flags go after its marker, untouched (even ones
      // that look like ours); before it they are unknown.
      {.args = {"--windowed", "--webEngineArgs", "--help", "--remote-debugging-port=9222"},
       .windowed = true,
       .passThrough = {"--webEngineArgs", "--help", "--remote-debugging-port=9222"}},
      {.args = {"--disable-gpu"}, .action = Action::fail, .error = "unknown option '--disable-gpu'"},
  };
  for (auto& c : cases) expectParses(c);
}

// A row with a value, as the next option will be.
TEST(CommandLine, AnOptionWithAValueIsOneRow) {
  static std::string server;
  const OptionRow rows[] = {
      {.name = "--windowed",
       .help = "in a window",
       .apply = [](CommandLine& c, const std::string&) { c.options.windowed = true; }},
      {.name = "--server",
       .value = "URL",
       .help = "where the server is",
       .apply = [](CommandLine&, const std::string& v) { server = v; }},
  };
  const std::pair<Case, std::string> cases[] = {
      {{.args = {"--server", "http://127.0.0.1:8/"}}, "http://127.0.0.1:8/"},
      {{.args = {"--server=http://127.0.0.1:9/", "--windowed"}, .windowed = true}, "http://127.0.0.1:9/"},
      {{.args = {"--server", "--windowed"}}, "--windowed"},  // the next word is the value, whatever it is
      {{.args = {"--server"}, .action = Action::fail, .error = "option '--server' needs a value (URL)"}, ""},
  };
  for (auto& [c, value] : cases) {
    server.clear();
    expectParses(c, rows);
    EXPECT_EQ(server, value);
  }
  std::string help = helpText("saltlab", rows);
  EXPECT_NE(help.find("  --server URL  where the server is\n"), std::string::npos) << help;
}

TEST(CommandLine, TheClassroomServerIsTakenAsGivenAndEmptyMeansServerless) {
  const std::pair<Args, std::optional<std::string>> cases[] = {
      {{}, std::nullopt},
      {{"--classroom-server", "wss://class.example.org/"}, "wss://class.example.org/"},
      {{"--classroom-server=ws://127.0.0.1:8188/", "--windowed"}, "ws://127.0.0.1:8188/"},
      {{"--classroom-server="}, ""},
  };
  for (auto& [args, server] : cases) {
    CommandLine line = parseCommandLine(args);
    EXPECT_EQ(line.action, Action::run);
    EXPECT_EQ(line.options.classroomServer, server);
  }
}

TEST(CommandLine, OursNeverShadowTheToolkitsOrTheEnginesAndAllAreInTheHelp) {
  auto toolkit = toolkitOptionNames();
  std::string help = helpText("saltlab");
  for (auto& row : ownOptions()) {
    for (const char* name : {row.name, row.shortName}) {
      if (!name) continue;
      EXPECT_EQ(std::count(toolkit.begin(), toolkit.end(), name), 0) << name;
      EXPECT_NE(std::string(name), webEngineArgsMarker);
      EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    EXPECT_NE(help.find(row.help), std::string::npos) << row.name;
  }
}

// The binary answers before any display is needed: no DISPLAY, no platform.
TEST(CommandLine, TheBinaryAnswersHelpVersionAndMistakesWithoutADisplay) {
  ensureToolkit();
  std::string binary = applicationDirectory() + "/../saltlab";
  auto env = testproc::environmentWith({"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
  struct Row {
    Args args;
    int code;
    std::string out, err;
  };
  const Row rows[] = {
      {{"--version"}, 0, versionText(SALTLAB_VERSION), ""},
      {{"--help"}, 0, helpText("saltlab"), ""},
      {{"--windowed", "--frobnicate"}, usageExitCode, "",
       "saltlab: unknown option '--frobnicate'\nTry 'saltlab --help' for more information.\n"},
  };
  for (auto& r : rows) {
    Args argv{binary};
    argv.insert(argv.end(), r.args.begin(), r.args.end());
    auto f = testproc::runToEnd(argv, env);
    EXPECT_EQ(f.code, r.code) << r.args[0];
    EXPECT_EQ(f.out, r.out) << r.args[0];
    EXPECT_EQ(f.err, r.err) << r.args[0];
  }
  EXPECT_EQ(versionText(SALTLAB_VERSION), std::string("saltlab ") + SALTLAB_VERSION + "\n");
}

// --windowed on a screen smaller than the window's own size: a window that
// fits the screen with the stage's proportions, not the whole screen.
TEST(CommandLine, WindowedStartsInAWindowThatFitsTheScreen) {
  std::string xvfb = testproc::findOnPath("Xvfb"), xdotool = testproc::findOnPath("xdotool");
  if (xvfb.empty() || xdotool.empty()) GTEST_SKIP() << "needs Xvfb and xdotool to see the window";
  ensureToolkit();
  std::string binary = applicationDirectory() + "/../saltlab";
  fs::path home = fs::temp_directory_path() / ("saltlab-windowed-" + std::to_string(getpid()));
  fs::create_directories(home);
  fs::permissions(home, fs::perms::owner_all);
  testproc::VirtualDisplay display(xvfb, 800, 480);
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  auto env = testproc::environmentWith({"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb", "HOME=" + home.string(),
                                        "XDG_RUNTIME_DIR=" + home.string()});
  pid_t app = testproc::spawn({binary, "--windowed"}, env);
  std::string window = testproc::findAppWindow(xdotool, env);
  testproc::WindowGeometry g;
  // Give a full-screen request time to show, were there one.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  if (!window.empty()) g = testproc::windowGeometry(xdotool, window, env);
  int code = testproc::stop(app);
  fs::remove_all(home);
  ASSERT_FALSE(window.empty()) << "no saltlab window appeared";
  EXPECT_EQ(g.width, 768);
  EXPECT_EQ(g.height, 480);
  EXPECT_EQ(code, 0);
}

}  // namespace
