/*
 * Turns the argument list into one CommandLine in a single pass from left to right. A word not
 * used up as a value is tried against the web engine marker, then the application's own rows,
 * whose apply functions write into the result, then the toolkit's options, which are copied with
 * their values into passThrough. The first word that fits none of these, or lacks its value, ends
 * the pass with a failure. The help text is built from the same kind of rows, so a new row shows
 * up in both.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <sstream>

namespace saltlab {

namespace {

using Action = CommandLine::Action;

// The help lists the rows in this order. The actions have ranks, whatever their order on the
// command line: help beats version, and version beats the class room, which is taken only while
// the action is still run.
const OptionRow optionTable[] = {
    {.name = "--help",
     .shortName = "-h",
     .help = "show this help and exit",
     .apply = [](CommandLine& c, const std::string&) { c.action = Action::help; }},
    {.name = "--version",
     .help = "show the version and exit",
     .apply =
         [](CommandLine& c, const std::string&) {
           if (c.action != Action::help) c.action = Action::version;
         }},
    {.name = "--windowed",
     .help = "start in a window instead of full screen",
     .apply = [](CommandLine& c, const std::string&) { c.options.windowed = true; }},
    {.name = "--classroom-server",
     .value = "URL",
     .help = "meet the classroom through the media server at URL (wss://, or ws:// on loopback; \"\" for none)",
     .apply = [](CommandLine& c, const std::string& v) { c.options.classroomServer = v; }},
    {.name = "--class-room",
     .value = "CODE",
     .help = "print the classroom server's room number and pin for the class code CODE, and exit",
     .apply =
         [](CommandLine& c, const std::string& v) {
           if (c.action == Action::run) c.action = Action::classRoom;
           c.options.classCode = v;
         }},
    {.name = "--classroom-turn",
     .value = "turns:HOST:PORT",
     .help = "relay the classroom server's media through this TURN server (\"\" for none)",
     .apply = [](CommandLine& c, const std::string& v) { c.options.classroomTurn = v; }},
    {.name = "--classroom-turn-credentials",
     .value = "FILE",
     .help = "read the TURN server's user name (first line) and password (second line) from FILE",
     .apply = [](CommandLine& c, const std::string& v) { c.options.classroomTurnCredentials = v; }},
};

// The toolkit's own options, as its application object reads them: with one
// dash or two, the value as the following word, for some also joined with
// "=" (and -qmljsdebugger only so). A joined value that the toolkit would not
// read is refused rather than passed on to be ignored.
enum class Takes { nothing, next, nextOrEquals, equalsOnly };
struct ToolkitOption {
  const char* name;
  Takes takes;
};

const ToolkitOption toolkitOptions[] = {
    {"platform", Takes::next},        {"platformpluginpath", Takes::next}, {"platformtheme", Takes::next},
    {"plugin", Takes::next},          {"qwindowgeometry", Takes::next},    {"qwindowicon", Takes::next},
    {"qwindowtitle", Takes::next},    {"session", Takes::next},            {"display", Takes::next},
    {"geometry", Takes::next},        {"style", Takes::nextOrEquals},      {"stylesheet", Takes::nextOrEquals},
    {"qmljsdebugger", Takes::equalsOnly}, {"reverse", Takes::nothing},     {"widgetcount", Takes::nothing},
};

// Names match only in full, so a shortened one such as --wind is unknown. shortName is tested for
// null first because a std::string cannot be compared with a null pointer.
const OptionRow* findOwn(std::span<const OptionRow> rows, const std::string& name) {
  for (auto& o : rows)
    if (name == o.name || (o.shortName && name == o.shortName)) return &o;
  return nullptr;
}

// "-name" or "--name" without the dashes; "" when `arg` is not an option.
std::string bareName(const std::string& arg) {
  // Both "--" and a lone "-" give an empty name, which no toolkit option has.
  if (arg.size() < 2 || arg[0] != '-') return {};
  return arg.substr(arg[1] == '-' ? 2 : 1);
}

const ToolkitOption* findToolkit(const std::string& bare) {
  for (auto& o : toolkitOptions)
    if (bare == o.name) return &o;
  return nullptr;
}

}  // namespace

std::span<const OptionRow> ownOptions() { return optionTable; }

CommandLine parseCommandLine(const std::vector<std::string>& args, std::span<const OptionRow> rows) {
  CommandLine line;
  // A failure starts from a new CommandLine, so no setting or passThrough word read before the
  // error comes back with it.
  auto fail = [](std::string error) {
    CommandLine failed;
    failed.action = Action::fail;
    failed.error = std::move(error);
    return failed;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Tested before the lookups, as the words after the marker belong to the web engine even when
    // they look like options here. The marker itself is passed on too.
    if (arg == webEngineArgsMarker) {
      line.passThrough.insert(line.passThrough.end(), args.begin() + static_cast<long>(i), args.end());
      break;
    }
    std::string name = arg, joined;
    bool hasJoined = false;
    // Split at the first "=" only: --class-room=a=b gives the value a=b. hasJoined is kept apart
    // from the text because --classroom-turn= gives an empty value and must not take the next
    // word.
    if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("-", 0) == 0) {
      name = arg.substr(0, eq);
      joined = arg.substr(eq + 1);
      hasJoined = true;
    }
    if (const OptionRow* own = findOwn(rows, name)) {
      std::string value;
      if (!own->value && hasJoined) return fail("option '" + name + "' takes no value");
      if (own->value) {
        // The ++i uses up the next word, so the loop does not read it again as an option; it is
        // taken as it stands, even with a leading dash.
        if (hasJoined) value = joined;
        else if (i + 1 < args.size()) value = args[++i];
        else return fail("option '" + name + "' needs a value (" + own->value + ")");
      }
      own->apply(line, value);
      continue;
    }
    // Looked up without its dashes, since one or two are accepted, but passed on below as it was
    // written.
    if (const ToolkitOption* kit = findToolkit(bareName(name))) {
      bool equalsAllowed = kit->takes == Takes::nextOrEquals || kit->takes == Takes::equalsOnly;
      if (hasJoined && !equalsAllowed) return fail("option '" + name + "' takes its value as the next word");
      if (!hasJoined && kit->takes == Takes::equalsOnly) return fail("option '" + name + "' needs '=VALUE'");
      line.passThrough.push_back(arg);
      if (!hasJoined && (kit->takes == Takes::next || kit->takes == Takes::nextOrEquals)) {
        if (i + 1 >= args.size()) return fail("option '" + name + "' needs a value");
        line.passThrough.push_back(args[++i]);
      }
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') return fail("unknown option '" + arg + "'");
    return fail("unexpected argument '" + arg + "'");
  }
  return line;
}

std::string helpText(const std::string& program, std::span<const OptionRow> rows) {
  std::ostringstream out;
  out << "Usage: " << program << " [OPTION]...\n"
      << "Lessons in the qualitative analysis of salts for O-level chemistry.\n\n";
  std::vector<std::string> left;
  size_t width = 0;
  for (auto& o : rows) {
    // The four spaces are as wide as "-h, ", so the long names line up.
    std::string l = o.shortName ? std::string(o.shortName) + ", " : "    ";
    l += o.name;
    if (o.value) l += std::string(" ") + o.value;
    width = std::max(width, l.size());
    left.push_back(l);
  }
  // The longest left part in the application's own table, --classroom-turn-credentials FILE with
  // its indent, is 37 wide, so "-h, --help" at 10 is followed by 29 spaces.
  for (size_t i = 0; i < left.size(); ++i)
    out << "  " << left[i] << std::string(width - left[i].size() + 2, ' ') << rows[i].help << "\n";
  out << "\nThe toolkit's own options (such as -platform NAME or -display DISPLAY) are\n"
      << "passed on to it; everything after " << webEngineArgsMarker << " goes to the web engine.\n\n"
      << "In the window, F11 switches between full screen and a window, and Escape\n"
      << "leaves full screen.\n";
  return out.str();
}

std::string versionText(const std::string& version) { return "saltlab " + version + "\n"; }

std::string usageError(const std::string& program, const std::string& error) {
  return program + ": " + error + "\nTry '" + program + " --help' for more information.\n";
}

// Gives both dash forms of each name, because bareName() accepts both.
std::vector<std::string> toolkitOptionNames() {
  std::vector<std::string> names;
  for (auto& o : toolkitOptions) {
    names.push_back(std::string("-") + o.name);
    names.push_back(std::string("--") + o.name);
  }
  return names;
}

}  // namespace saltlab
