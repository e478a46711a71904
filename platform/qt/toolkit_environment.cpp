/*
 * Repairs two environment variables and then predicts whether a window can be opened, giving an
 * empty string when it can. prepareToolkitEnvironment runs the steps on the real process
 * environment: scale first, then the runtime folder, then the display check. The helpers beneath
 * it share no state; displayProblem reads variables only through the Environment function it is
 * handed, so it can be run against made-up settings. Results travel as strings in which empty has
 * a meaning of its own: nothing to change, no folder, or no problem.
 */
#include "platform/qt/toolkit_environment.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/diagnostics.h"

namespace saltlab {

namespace {

std::string number(double v) {
  // Stream output drops trailing zeros, so 0.5 gives "0.5" where std::to_string would give
  // "0.500000".
  std::ostringstream out;
  out << v;
  return out.str();
}

// The last value given to a toolkit option ("-platform x" or "-platform=x").
std::optional<std::string> optionValue(const std::vector<std::string>& args, const std::string& name) {
  std::optional<std::string> value;
  for (size_t i = 0; i < args.size(); ++i) {
    for (const char* d : {"-", "--"}) {
      const std::string dash = d;
      if (args[i] == dash + name && i + 1 < args.size()) value = args[i + 1];
      else if (args[i].rfind(dash + name + "=", 0) == 0) value = args[i].substr(dash.size() + name.size() + 1);
    }
  }
  return value;
}

// Folders the toolkit looks for its platform plugins in.
std::vector<QString> pluginFolders(const Environment& env) {
  std::vector<QString> out;
  if (auto p = env("QT_QPA_PLATFORM_PLUGIN_PATH")) out.push_back(QString::fromStdString(*p));
  // Each entry here is a plugin root and gets "/platforms" added: "/a:/b" gives "/a/platforms" and
  // "/b/platforms". The variable above names the platform folder itself and is taken as it stands.
  if (auto p = env("QT_PLUGIN_PATH"))
    for (const QString& d : QString::fromStdString(*p).split(':', Qt::SkipEmptyParts)) out.push_back(d + "/platforms");
  out.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
  return out;
}

bool havePlugin(const std::string& platform, const Environment& env) {
  for (const QString& dir : pluginFolders(env)) {
    QDir folder(dir);
    if (folder.exists(QString::fromStdString("libq" + platform + ".so"))) return true;
    // The compositor's platforms come as one plugin a kind.
    if (platform.rfind("wayland", 0) == 0 && !folder.entryList({"libqwayland-*.so"}, QDir::Files).isEmpty()) return true;
  }
  return false;
}

// Whether an X display answers, by the toolkit's own connection library.
bool xDisplayOpens(const std::string& display) {
  void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return true;  // the toolkit's plugin needs it too: let it say so
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  bool opens = true;
  if (connect && hasError && disconnect) {
    void* c = connect(display.c_str(), nullptr);
    // xcb_connect reports failure through an error state on the object it returns, so a non-null
    // result alone proves nothing. A failed connection must still be disconnected, and before the
    // library is closed.
    opens = c && hasError(c) == 0;
    if (c) disconnect(c);
  }
  dlclose(xcb);
  return opens;
}

std::optional<std::string> realEnvironment(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace

std::string saneScaleFactor(const std::string& value) {
  const char* text = value.c_str();
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text, &end);
  const bool whole = end != text && *end == '\0';
  // "2x" stops at the x and "" converts nothing, so both give "1". The finite test also catches
  // "nan", which would pass both range comparisons below and be left in place.
  if (!whole || !std::isfinite(v)) return "1";
  if (v < kLeastDeviceScale) return number(kLeastDeviceScale);
  if (v > kMostDeviceScale) return number(kMostDeviceScale);
  return {};
}

std::string displayProblem(const std::vector<std::string>& args, const Environment& env) {
  // The option wins over the variable, even when its value is empty; the session type is consulted
  // only if the outcome is empty.
  std::string platforms = optionValue(args, "platform").value_or(env("QT_QPA_PLATFORM").value_or(""));
  if (platforms.empty()) platforms = env("XDG_SESSION_TYPE").value_or("") == "wayland" ? "wayland;xcb" : "xcb";
  std::string first;
  std::stringstream list(platforms);
  std::string entry;
  // One usable platform is enough. With "wayland;xcb", a missing wayland plugin is remembered, and
  // xcb is still tried; only if that fails too is the wayland problem, the first one, returned.
  while (std::getline(list, entry, ';')) {
    const std::string name = entry.substr(0, entry.find(':'));  // "xcb:option" names xcb
    if (name.empty()) continue;
    std::string problem;
    if (!havePlugin(name, env)) {
      problem = "no display platform \"" + name + "\"";
    } else if (name == "xcb") {
      std::string display = optionValue(args, "display").value_or(env("DISPLAY").value_or(""));
      if (display.empty()) problem = "cannot open a display: DISPLAY is not set";
      else if (!xDisplayOpens(display)) problem = "cannot open display " + display;
    }
    if (problem.empty()) return {};
    if (first.empty()) first = problem;
  }
  // No problem was recorded only if the list held nothing but empty names, as in ";".
  return first.empty() ? "no display platform \"" + platforms + "\"" : first;
}

bool usableRuntimeFolder(const std::string& path) {
  struct stat st {};
  // lstat makes a symbolic link fail the directory test, even one leading to a good folder. The
  // mask refuses any group or other permission: 0750 & 077 leaves 050, so that folder is rejected.
  return !path.empty() && path[0] == '/' && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == geteuid() && (st.st_mode & 077) == 0 && access(path.c_str(), W_OK | X_OK) == 0;
}

std::string makeRuntimeFolder(const std::string& temporaryFolder) {
  if (temporaryFolder.empty() || temporaryFolder[0] != '/') return {};
  const std::string path = temporaryFolder + "/saltlab-runtime-" + std::to_string(geteuid());
  // A folder left by an earlier run is reused, but it has to pass the same test as a new one,
  // since the name is predictable and anybody could have made it.
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
    if (usableRuntimeFolder(path)) return path;
  }
  // Taken by someone else (or not a folder): one of a random name.
  std::string pattern = temporaryFolder + "/saltlab-runtime-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) && usableRuntimeFolder(pattern)) return pattern;
  return {};
}

std::string prepareToolkitEnvironment(const std::vector<std::string>& args) {
  if (const char* scale = std::getenv("QT_SCALE_FACTOR")) {
    if (std::string taken = saneScaleFactor(scale); !taken.empty()) {
      diag("display: device scale " + std::string(scale) + " taken as " + taken);
      setenv("QT_SCALE_FACTOR", taken.c_str(), 1);
    }
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !usableRuntimeFolder(runtime)) {
    const char* tmp = std::getenv("TMPDIR");
    struct stat st {};
    std::string folder = tmp && tmp[0] == '/' && stat(tmp, &st) == 0 && S_ISDIR(st.st_mode) && access(tmp, W_OK | X_OK) == 0
                             ? tmp
                             : "/tmp";
    std::string made = makeRuntimeFolder(folder);
    // With no folder to be had, XDG_RUNTIME_DIR stays as it was and the display check still runs.
    if (!made.empty()) {
      setenv("XDG_RUNTIME_DIR", made.c_str(), 1);
      diag("files: runtime folder " + made + (runtime && *runtime ? std::string(" (") + runtime + " is not usable)" : std::string()));
    }
  }
  return displayProblem(args, realEnvironment);
}

}  // namespace saltlab
