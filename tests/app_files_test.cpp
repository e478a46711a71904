// The application's files: where the shipped page is found, private
// temporary files, copying onto them, and removal when the service goes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/services/real_services.h"
#include "platform/toolkit.h"

using namespace saltlab;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ApplicationFiles, FindsThePageNextToTheBinaryOrInTheInstalledShare) {
  ensureToolkit();
  fs::path root = fs::temp_directory_path() / ("saltlab-files-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  fs::create_directories(root / "share" / "saltlab");
  std::ofstream(root / "share" / "saltlab" / "practical.html") << "installed";
  std::vector<std::string> dirs{(root / "bin").string(), (root / "share" / "saltlab").string()};

  EXPECT_EQ(ApplicationFiles(dirs).resolve("practical.html"), (root / "share" / "saltlab" / "practical.html").string());
  std::ofstream(root / "bin" / "practical.html") << "build tree";
  EXPECT_EQ(ApplicationFiles(dirs).resolve("practical.html"), (root / "bin" / "practical.html").string());
  // Missing: a path that copying then reports as unreadable.
  ApplicationFiles files(dirs);
  std::string missing = files.resolve("absent.html");
  EXPECT_FALSE(fs::exists(missing));
  auto temp = files.newTemporaryFile();
  ASSERT_TRUE(temp);
  EXPECT_FALSE(files.copy(missing, *temp));
  fs::remove_all(root);
}

TEST(ApplicationFiles, TemporaryCopiesArePrivateUniqueAndRemovedAtTheEnd) {
  ensureToolkit();
  fs::path source = fs::temp_directory_path() / ("saltlab-src-" + std::to_string(getpid()) + ".html");
  std::ofstream(source) << "<p>page</p>";
  std::string a, b;
  {
    ApplicationFiles files(std::vector<std::string>{});
    auto ta = files.newTemporaryFile(), tb = files.newTemporaryFile();
    ASSERT_TRUE(ta && tb);
    a = *ta;
    b = *tb;
    EXPECT_NE(a, b);
    struct stat st {};
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ofstream(a) << "older and much longer content than the page";
    ASSERT_TRUE(files.copy(source.string(), a));  // overwrites
    EXPECT_EQ(readAll(a), "<p>page</p>");
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(files.urlOf(a), "file://" + a);
  }
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  fs::remove(source);
}

}  // namespace
