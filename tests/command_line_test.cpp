// The command line: our options, what passes through to the toolkit and the
// web engine, and the binary's answers to --help, --version and mistakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/command_line.h"
#include "platform/diagnostics.h"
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

// Without a display the toolkit can use, the binary ends with one clear
// line and status 2 (not the toolkit's abort); whatever it writes to
// standard error is escaped and cut, and an address it refuses is shown
// without its password.
TEST(CommandLine, WithoutAUsableDisplayTheBinaryEndsInOneLine) {
  ensureToolkit();
  std::string binary = applicationDirectory() + "/../saltlab";
  const fs::path tmp = fs::temp_directory_path() / ("saltlab-display-" + std::to_string(getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  std::string binaryArgument;
  for (int i = 0; i < 4096; ++i) binaryArgument += char(1 + (i * 37) % 255);
  struct Row {
    const char* name;
    Args args;
    std::vector<std::string> env;
    std::string says;  // a line of standard error
  };
  const std::string runtime = (tmp / ("saltlab-runtime-" + std::to_string(geteuid()))).string();
  const Row rows[] = {
      {"no display at all", {}, {}, "saltlab: cannot open a display: DISPLAY is not set"},
      {"a display nobody serves", {"-display", ":9999"}, {}, "saltlab: cannot open display :9999"},
      {"an X display in the environment nobody serves", {}, {"DISPLAY=:9998"}, "saltlab: cannot open display :9998"},
      {"a platform that does not exist", {"-platform", "bogus"}, {}, "saltlab: no display platform \"bogus\""},
      {"a platform list of none that exist", {}, {"QT_QPA_PLATFORM=bogus;nothing"}, "saltlab: no display platform \"bogus\""},
      {"a classroom server with a password",
       {"--classroom-server", "wss://pupil:secret@class.example.org/room?pwd=123"}, {},
       "saltlab: media: classroom server wss://class.example.org/room?... refused: it must not carry a user name or "
       "password; the classroom stays serverless"},
      {"an unknown option of binary bytes", {binaryArgument}, {}, "Try 'saltlab --help' for more information."},
      {"no runtime folder and a temporary folder", {}, {"TMPDIR=" + tmp.string()}, "saltlab: files: runtime folder " + runtime},
      {"no runtime folder and a missing temporary folder", {}, {"TMPDIR=" + (tmp / "gone").string()},
       "saltlab: files: runtime folder /tmp/saltlab-runtime-" + std::to_string(geteuid())},
      {"an odd device scale", {}, {"QT_SCALE_FACTOR=0.01"}, "saltlab: display: device scale 0.01 taken as 0.25"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> env = r.env;
    for (std::string unset : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "XDG_RUNTIME_DIR=", "XDG_SESSION_TYPE="})
      if (std::none_of(r.env.begin(), r.env.end(), [&](const std::string& e) { return e.rfind(unset, 0) == 0; }))
        env.push_back(unset);
    Args argv{binary};
    argv.insert(argv.end(), r.args.begin(), r.args.end());
    auto f = testproc::runToEnd(argv, testproc::environmentWith(env));
    EXPECT_EQ(f.code, usageExitCode);
    EXPECT_NE(("\n" + f.err).find("\n" + r.says + "\n"), std::string::npos) << f.err;
    EXPECT_EQ(f.err.find("secret"), std::string::npos);
    std::stringstream lines(f.err);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), kLogLineBytes + 64);
      EXPECT_EQ(std::count_if(line.begin(), line.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }), 0)
          << "raw control characters in " << line.substr(0, 80);
    }
  }
  EXPECT_EQ(fs::status(runtime).permissions() & fs::perms::all, fs::perms::owner_all);
  fs::remove_all(tmp);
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
