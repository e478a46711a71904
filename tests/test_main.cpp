#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/toolkit.h"

int main(int argc, char** argv) {
  // Keep the toolkit's caches out of the user's home.
  auto home = std::filesystem::temp_directory_path() / "saltlab-test-home";
  std::filesystem::create_directories(home);
  // The toolkit wants its runtime directory private to the user.
  std::filesystem::permissions(home, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", home.c_str(), 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  saltlab::ensureToolkit();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
