// What the application mends or refuses before the toolkit starts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/qt/toolkit_environment.h"

using namespace saltlab;
namespace fs = std::filesystem;

// A number from 0.25 to 8, both included, stands. One outside goes to the nearer bound, so 1e9
// gives 8; text that is not wholly a finite number, such as 2x or nan, gives 1.
TEST(ToolkitEnvironment, TheDeviceScaleIsTakenWithinItsBounds) {
  const struct {
    const char* given;
    const char* taken;  // "" when it stands
  } cases[] = {
      {"1", ""}, {"2.5", ""}, {"0.25", ""}, {"8", ""},   {"0.01", "0.25"}, {"0", "0.25"}, {"-1", "0.25"},
      {"-3", "0.25"}, {"1e9", "8"}, {"nan", "1"}, {"inf", "1"}, {"", "1"}, {"2x", "1"}, {"abc", "1"},
  };
  for (auto& c : cases) EXPECT_EQ(saneScaleFactor(c.given), c.taken) << c.given;
}

// The runtime folder is private to us; what stands in its way is not used.
TEST(ToolkitEnvironment, TheRuntimeFolderIsPrivate) {
  const fs::path tmp = fs::temp_directory_path() / ("saltlab-runtime-test-" + std::to_string(getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  // This must be the name makeRuntimeFolder() tries first, built from the effective user id; the
  // comparison with usualTaken rests on it.
  const fs::path usual = tmp / ("saltlab-runtime-" + std::to_string(geteuid()));
  struct Case {
    const char* name;
    void (*make)(const fs::path& usual);
    bool usualTaken;
  };
  // chmod follows mkdir because the umask can take bits off the mode given to mkdir.
  const Case cases[] = {
      {"nothing there", [](const fs::path&) {}, true},
      {"ours already", [](const fs::path& p) { mkdir(p.c_str(), 0700); }, true},
      {"open to others", [](const fs::path& p) { mkdir(p.c_str(), 0700); chmod(p.c_str(), 0777); }, false},
      {"a link to a folder", [](const fs::path& p) { fs::create_symlink("/tmp", p); }, false},
      {"a file", [](const fs::path& p) { FILE* f = fopen(p.c_str(), "w"); if (f) fclose(f); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder. remove_all deletes a link itself, so the /tmp behind
    // the link case is left alone.
    for (auto& e : fs::directory_iterator(tmp)) fs::remove_all(e.path());
    c.make(usual);
    std::string made = makeRuntimeFolder(tmp.string());
    ASSERT_FALSE(made.empty());
    // When the usual name cannot be used, a different folder in the same parent comes back, and it
    // must pass the same check.
    EXPECT_EQ(made == usual.string(), c.usualTaken) << made;
    EXPECT_EQ(fs::path(made).parent_path(), tmp);
    EXPECT_TRUE(usableRuntimeFolder(made));
  }
  EXPECT_FALSE(usableRuntimeFolder("relative/path"));
  EXPECT_FALSE(usableRuntimeFolder((tmp / "missing").string()));
  EXPECT_EQ(makeRuntimeFolder((tmp / "missing").string()), "");
  fs::remove_all(tmp);
}
