// What the toolkit must find in place before it starts, checked and set by
// the application so a bad setting ends in one clear line or is mended,
// never in the toolkit aborting or in a folder made at the root.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/stage_layout.h"

namespace saltlab {

// The device scale the toolkit is given (QT_SCALE_FACTOR): a number from
// kLeastDeviceScale to kMostDeviceScale. What the value becomes ("" to
// leave it as it is): a number outside is taken as the nearest bound, one
// that is not a number as 1.
inline constexpr double kLeastDeviceScale = kLeastDeviceRatio, kMostDeviceScale = kMostDeviceRatio;
std::string saneScaleFactor(const std::string& value);

// Why the toolkit could not show a window with these of its options (the
// pass-through arguments) and this environment, as the one line to print;
// "" where it can. Platforms are looked for among the toolkit's plugins;
// an X display is opened (and closed) the way the toolkit would.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;
std::string displayProblem(const std::vector<std::string>& toolkitArgs, const Environment& environment);

// Whether `path` is a runtime folder the toolkit may use: an absolute
// path to a directory of our own that nobody else may enter.
bool usableRuntimeFolder(const std::string& path);
// A private runtime folder inside `temporaryFolder` (saltlab-runtime-UID,
// made with mode 0700 if it is not there): its path, or "" if none can be had.
std::string makeRuntimeFolder(const std::string& temporaryFolder);

// All of the above on the real environment: mends QT_SCALE_FACTOR and
// XDG_RUNTIME_DIR (logging what it changed) and gives the display problem.
std::string prepareToolkitEnvironment(const std::vector<std::string>& toolkitArgs);

}  // namespace saltlab
