// The application's files: where the shipped page is found, private
// temporary files, copying onto them, and removal when the service goes;
// the temporary copies against a hostile file system.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/services/real_services.h"
#include "platform/toolkit.h"

using namespace saltlab;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string here, so the tests compare with known
// content and not with emptiness.
std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The order of the folders is the order of preference: the page is first put only into the second
// folder and must be found there, then also into the first, which wins from then on. The process
// id in the folder's name keeps test runs at the same time apart, and clearing the folder first
// drops what an earlier process with the same id left.
TEST(ApplicationFiles, FindsThePageNextToTheBinaryOrInTheInstalledShare) {
  ensureToolkit();
  fs::path root = fs::temp_directory_path() / ("saltlab-files-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  fs::create_directories(root / "share" / "saltlab");
  // The unnamed stream closes at the end of the statement, so the page is complete on disk before
  // it is looked up.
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

// The shipped page as something that is not a readable file: looking at it
// and copying it fail quietly, never with an exception.
TEST(ApplicationFiles, ABrokenLessonPageIsReportedNotThrown) {
  ensureToolkit();
  fs::path root = fs::temp_directory_path() / ("saltlab-broken-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path page = root / "practical.html";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string path;   // "" for `page`
    // The answer expected of isRegularFile. Only the unreadable file sets it to true: its kind can
    // be told without permission to read what is in it.
    bool regular = false;
  };
  // Breaks two limits of Linux at once: 300 letters are more than the 255 bytes usual for one
  // name, and 5000 more take the whole path over 4096.
  const std::string tooLong = (root / std::string(300, 'a')).string() + "/" + std::string(5000, 'b');
  // The makers hold `page` and `root` by reference and run one at a time in the loop below, each
  // in an emptied folder, which lets five of them put something different at the same name.
  const Case cases[] = {
      {"a loop of links", [&] { fs::create_symlink(page, page); }},
      {"a link loop through two names", [&] { fs::create_symlink(root / "other", page); fs::create_symlink(page, root / "other"); }},
      {"a dangling link", [&] { fs::create_symlink(root / "gone.html", page); }},
      {"an unreadable file", [&] { std::ofstream(page) << "x"; fs::permissions(page, fs::perms::none); }, "", true},
      {"a folder", [&] { fs::create_directory(page); }},
      {"a path too long", [] {}, tooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
    c.make();
    const std::string path = c.path.empty() ? page.string() : c.path;
    ApplicationFiles files({root.string()});
    EXPECT_NO_THROW(files.resolve("practical.html"));
    // Starts as the wrong answer for every case but the unreadable file, so a call that threw
    // before answering would fail the comparison too.
    bool regular = true;
    EXPECT_NO_THROW(regular = isRegularFile(path));
    EXPECT_EQ(regular, c.regular);
    auto temp = files.newTemporaryFile();
    ASSERT_TRUE(temp);
    // Root reads a file without permissions; nobody else does.
    if (!c.regular || geteuid() != 0) {
      EXPECT_FALSE(files.copy(path, *temp));
    }
  }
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
    // The word struct is needed because stat is also the name of the function called next.
    struct stat st {};
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Longer than the page on purpose: 43 characters against 11. A copy that did not cut the file
    // first would leave 32 old characters at the end, and the comparison below would show them.
    std::ofstream(a) << "older and much longer content than the page";
    ASSERT_TRUE(files.copy(source.string(), a));  // overwrites
    EXPECT_EQ(readAll(a), "<p>page</p>");
    // Asked a second time because a copy could replace the file or carry over the source's mode;
    // it must still be owner-only.
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(files.urlOf(a), "file://" + a);
  }
  // The service went with the block above; the names were kept outside it so that the removal can
  // be seen here.
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  fs::remove(source);
}

}  // namespace

namespace {

// A folder of the test's own, owner-only, removed at the end.
struct Folder {
  fs::path path;
  // Each folder alive at the same time needs its own tag, since making one clears whatever stands
  // at its path. The permissions are set in a step of their own because creation is subject to the
  // process's umask: with 022, a folder meant to be open to all would come out without write
  // permission for group and others.
  explicit Folder(const std::string& tag, fs::perms perms = fs::perms::owner_all) {
    path = fs::temp_directory_path() / ("saltlab-" + tag + "-" + std::to_string(getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
    fs::permissions(path, perms);
  }
  ~Folder() { fs::remove_all(path); }
};

// Sets (or with nullptr unsets) an environment variable until it goes.
struct EnvironmentVariable {
  std::string name;
  // Empty when the variable was not set, which is different from set to an empty text; the
  // destructor puts back whichever it was.
  std::optional<std::string> old;
  EnvironmentVariable(std::string n, const char* value) : name(std::move(n)) {
    // Copied at once, because the pointer from getenv may no longer hold after the setenv or
    // unsetenv below.
    if (const char* v = std::getenv(name.c_str())) old = v;
    if (value)
      setenv(name.c_str(), value, 1);
    else
      unsetenv(name.c_str());
  }
  ~EnvironmentVariable() {
    if (old)
      setenv(name.c_str(), old->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

TEST(TemporaryCopies, GoInTheFirstFolderNobodyElseCanTamperWith) {
  // Four kinds of folder: 0700 for the owner alone, 1777 as a usual shared temp folder, 0777
  // without the sticky bit, and 0770. With the sticky bit, users who own neither a file nor the
  // folder cannot remove or rename that file, which is why the second is acceptable and the third
  // is not.
  Folder own("own"), shared("shared", fs::perms::all | fs::perms::sticky_bit), open("open", fs::perms::all),
      group("group", fs::perms::owner_all | fs::perms::group_all);
  const std::string file = (own.path / "a-file").string();
  std::ofstream(file) << "x";
  const std::string missing = (own.path / "does-not-exist").string();
  struct Case {
    const char* name;
    const char* runtime;
    const char* tmpdir;
    std::string expected;
  };
  // The runtime folder is tried first, then the temp folder, then /tmp; nullptr leaves a variable
  // unset. In the third case the runtime folder is 0770 and refused, so the choice moves on to the
  // temp folder, which is 0700 and taken. The pointers belong to the folders and strings above,
  // which outlive the loop.
  const Case cases[] = {
      {"the user's runtime folder", own.path.c_str(), nullptr, own.path.string()},
      {"no runtime folder, temp folder missing", nullptr, missing.c_str(), "/tmp"},
      {"runtime folder writable by its group", group.path.c_str(), own.path.c_str(), own.path.string()},
      {"relative runtime folder", "run", nullptr, "/tmp"},
      {"temp folder is a file", nullptr, file.c_str(), "/tmp"},
      {"temp folder open to all", nullptr, open.path.c_str(), "/tmp"},
      {"temp folder shared with the sticky bit", nullptr, shared.path.c_str(), shared.path.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the object is made and restored after it has gone, since locals are destroyed in
    // reverse order.
    EnvironmentVariable runtime("XDG_RUNTIME_DIR", c.runtime), tmpdir("TMPDIR", c.tmpdir);
    TemporaryCopies copies;
    EXPECT_EQ(copies.folder(), c.expected);
    auto made = copies.make();
    ASSERT_TRUE(made);
    EXPECT_EQ(fs::path(*made).parent_path().string(), c.expected);
  }
}

// What is not a small regular file is refused at once: reading a FIFO would
// wait for ever, a device or a huge file would fill the memory.
TEST(TemporaryCopies, CopyOnlyARegularFileUpToTheCap) {
  Folder folder("sources");
  const fs::path fifo = folder.path / "fifo.html", zero = folder.path / "zero.html", big = folder.path / "big.html",
                 full = folder.path / "full.html";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", zero);
  std::ofstream(big).close();
  // Resizing makes a file of the wanted length without writing its content. One byte over the cap
  // must be refused, while `full`, exactly at the cap, must be copied: the limit is inclusive.
  fs::resize_file(big, TemporaryCopies::kLargestCopy + 1);
  std::ofstream(full).close();
  fs::resize_file(full, TemporaryCopies::kLargestCopy);
  struct Case {
    fs::path source;
    bool copied;
  };
  const Case cases[] = {{fifo, false}, {zero, false}, {big, false}, {folder.path, false}, {full, true}};
  TemporaryCopies copies(folder.path.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.string());
    auto to = copies.make();
    ASSERT_TRUE(to);
    std::vector<std::string> log;
    DiagnosticCapture capture([&](const std::string& l) { log.push_back(l); });
    EXPECT_EQ(copies.copy(c.source.string(), *to), c.copied);
    // A refused copy leaves the target as make() created it, with no bytes, and reports exactly
    // one line; a successful one reports none.
    EXPECT_EQ(fs::file_size(*to), c.copied ? fs::file_size(c.source) : 0u);
    EXPECT_EQ(log.size(), c.copied ? 0u : 1u);
  }
}

// The copy is written through the descriptor it was made with: whatever
// now stands at its name is left as it is, and nothing is written.
TEST(TemporaryCopies, ANameTakenOverIsNeverWrittenThrough) {
  Folder folder("planted");
  const fs::path source = folder.path / "page.html", victim = folder.path / "victim.txt";
  std::ofstream(source) << "<p>page</p>";
  for (bool link : {true, false}) {
    SCOPED_TRACE(link ? "a symlink planted at the name" : "another file moved onto the name");
    std::ofstream(victim) << "precious";
    {
      // In a block of its own so that its destructor runs before the second look at the victim:
      // removing the copies at the end must not reach through the planted link either.
      TemporaryCopies copies(folder.path.string());
      auto to = copies.make();
      ASSERT_TRUE(to);
      fs::remove(*to);
      if (link) {
        fs::create_symlink(victim, *to);
      } else {
        std::ofstream(*to) << "someone else's";
      }
      EXPECT_FALSE(copies.copy(source.string(), *to));
      EXPECT_EQ(readAll(victim), "precious");
      if (!link) {
        EXPECT_EQ(readAll(*to), "someone else's");
      }
    }
    EXPECT_EQ(readAll(victim), "precious");
    fs::remove(victim);
  }
  // Only copies made here are written at all.
  TemporaryCopies copies(folder.path.string());
  std::ofstream(victim) << "precious";
  EXPECT_FALSE(copies.copy(source.string(), victim.string()));
  EXPECT_EQ(readAll(victim), "precious");
}

// A run that was killed, crashed or lost its display leaves its copies; the
// next start removes those of ours that nobody holds, and nothing else.
TEST(TemporaryCopies, StaleCopiesAreRemovedAtTheStart) {
  Folder folder("stale");
  auto touch = [&](const std::string& name) {
    std::ofstream(folder.path / name) << "left over";
    return folder.path / name;
  };
  const fs::path stale1 = touch("saltlab-AbC123.html"), stale2 = touch("saltlab-zzzzzz.html");
  // Near misses of the pattern, a fixed start, six letters or digits and .html: the first has four
  // characters in the middle, the second another start, the third another ending.
  const fs::path notOurs[] = {touch("saltlab-page.html"), touch("other-AbC123.html"), touch("saltlab-AbC123.htm")};
  const fs::path victim = touch("victim.txt"), link = folder.path / "saltlab-LnK000.html";
  // This name does fit the pattern, as does the folder's below, but neither is a regular file.
  // Both must stay, and so must the file the link points to.
  fs::create_symlink(victim, link);
  fs::create_directory(folder.path / "saltlab-DiR000.html");

  // Held by pointer so that the first run can be ended while the second object still exists.
  // Construction alone removes the stale files, before any copy is asked for.
  auto running = std::make_unique<TemporaryCopies>(folder.path.string());
  EXPECT_FALSE(fs::exists(stale1));
  EXPECT_FALSE(fs::exists(stale2));
  auto live = running->make();
  ASSERT_TRUE(live);

  TemporaryCopies next(folder.path.string());  // a second start while the first runs
  EXPECT_TRUE(fs::exists(*live));
  for (auto& p : notOurs) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readAll(victim), "left over");
  EXPECT_TRUE(fs::is_directory(folder.path / "saltlab-DiR000.html"));
  running.reset();
  EXPECT_FALSE(fs::exists(*live));
}

}  // namespace
