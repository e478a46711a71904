// The application's command line, read before the toolkit starts (so --help
// and --version work without a display).
//
// Our options are long options from one table (command_line.cpp); a value
// is given as "--name VALUE" or "--name=VALUE". They are taken out of the
// argument list, so neither the toolkit nor the web engine ever sees them.
// What passes through, in order, to the toolkit's application object:
// - the toolkit's own options (-platform NAME, -display D, -reverse, ...),
//   with the value that belongs to them;
// - "--webEngineArgs" and every argument after it: the web engine then reads
//   only those (for example --webEngineArgs --remote-debugging-port=9222).
// Anything else (an unknown option, a stray word) is an error.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace saltlab {

// What the options ask of the run.
struct LaunchOptions {
  bool windowed = false;  // a window instead of full screen
  // The classroom server given on the command line (over the build's); ""
  // asks for the serverless classroom. Checked where the media service is made.
  std::optional<std::string> classroomServer;
  // The TURN relay for the classroom server's media (turns:HOST:PORT; ""
  // for none) and the file with its user name and password, over the build's.
  std::optional<std::string> classroomTurn, classroomTurnCredentials;
  std::string classCode;  // for Action::classRoom
};

struct CommandLine {
  // classRoom: print the classroom server's room and pin for a class code.
  enum class Action { run, help, version, classRoom, fail };
  Action action = Action::run;
  LaunchOptions options;
  std::string error;                    // for fail: what was wrong, one line
  std::vector<std::string> passThrough;  // for the toolkit, without the program name
};

// One of our options. Adding an option is adding a row to the table in
// command_line.cpp (and, if it carries a setting, a field to LaunchOptions).
struct OptionRow {
  const char* name;                // "--windowed"
  const char* shortName = nullptr;  // "-h"
  const char* value = nullptr;      // what its value is ("URL"); none for a flag
  const char* help;
  void (*apply)(CommandLine& line, const std::string& value);
};

// The application's options.
std::span<const OptionRow> ownOptions();

// `args` without the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args, std::span<const OptionRow> rows = ownOptions());

std::string helpText(const std::string& program, std::span<const OptionRow> rows = ownOptions());
std::string versionText(const std::string& version);
// The two lines for a command line that failed.
std::string usageError(const std::string& program, const std::string& error);

// Exit status of a command line that failed.
constexpr int usageExitCode = 2;

// Every spelling of the toolkit's options that passes through (for the test
// that keeps ours apart from them).
std::vector<std::string> toolkitOptionNames();
constexpr const char* webEngineArgsMarker = "--webEngineArgs";

}  // namespace saltlab
