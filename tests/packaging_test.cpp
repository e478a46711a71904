// The Debian package and the desktop files in it: built once from this
// build into a temporary folder, listed, unpacked into a temporary root and
// run from there; and the menu entry and metainfo through their validators.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/mobileapp.h"
#include "platform/services/media_elements.h"
#include "platform/services/real_services.h"
#include "platform/toolkit.h"
#include "subprocess.h"

using namespace saltlab;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The folder above the one that holds the running test program; the package configuration and the
// generated desktop files are looked up in it.
fs::path buildDir() { return fs::path(applicationDirectory()).parent_path(); }

// A private temporary folder, removed at the end.
struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& tag) {
    // The process id keeps test programs running at the same time apart. Ids come round again, so
    // a folder left under the same name is cleared first.
    path = fs::temp_directory_path() / ("saltlab-" + tag + "-" + std::to_string(getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
    fs::permissions(path, fs::perms::owner_all);
  }
  ~TempDir() { fs::remove_all(path); }
};

// The value of `key` in a desktop entry ("" if absent).
std::string desktopValue(const std::string& entry, const std::string& key) {
  std::smatch m;
  // The key must begin a line, so asking for "Exec" does not match "TryExec=". It goes into the
  // pattern unescaped and must hold no regex characters. The first match wins, and group 2 is the
  // rest of its line.
  if (std::regex_search(entry, m, std::regex("(^|\n)" + key + "=([^\n]*)"))) return m[2];
  return {};
}

// Width and height from a PNG's header (0 if it is no PNG).
std::pair<int, int> pngSize(const std::string& bytes) {
  // A PNG opens with 8 signature bytes, then the length and type of its first chunk (4 bytes
  // each), then the width at byte 16 and the height at byte 20. So 24 bytes are enough to read
  // both.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto be = [&](size_t at) {
    int v = 0;
    // Big-endian: the bytes 00 00 05 00 give 5 * 256 = 1280. Without the cast a byte of 0x80 or
    // more could be negative and spoil the higher bits.
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {be(16), be(20)};
}

// Reads the child's lines on `fd` until one starts with `prefix` (given
// without it), or `timeoutMs` passes ("" then).
std::string waitForLine(int fd, const std::string& prefix, int timeoutMs, std::string& seen) {
  // All output is gathered in `seen`, which the caller can print on failure. Each round scans it
  // again from the start and looks at finished lines only, so a line that arrives in two reads is
  // matched once its newline is there.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    for (size_t at = 0, nl; (nl = seen.find('\n', at)) != std::string::npos; at = nl + 1)
      if (seen.compare(at, prefix.size(), prefix) == 0) return seen.substr(at + prefix.size(), nl - at - prefix.size());
    pollfd p{fd, POLLIN, 0};
    // Waits at most 100 ms at a time, so a silent child cannot hold the loop far past the
    // deadline.
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[1024];
    ssize_t n = read(fd, buf, sizeof buf);
    // End of file or a read error: no more lines will come, so there is no point in waiting out
    // the time.
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
  }
  return {};
}

// One long run, because each stage needs the one before: build the package, read its fields and
// listing, unpack it, check the files against each other, then start the unpacked program. ASSERT
// guards the steps whose failure would leave the rest nothing to work on; the other checks go on
// and report together.
TEST(Package, BuildsListsUnpacksAndRunsFromATemporaryRoot) {
  for (const char* tool : {"dpkg", "dpkg-deb", "dpkg-shlibdeps", "file"})
    if (testproc::findOnPath(tool).empty())
      GTEST_SKIP() << "needs " << tool << " to build and unpack the package (tools/setup-debian installs it)";
  ensureToolkit();
  TempDir tmp("package");
  auto env = testproc::environmentWith({});

  // Build it from this build tree.
  auto made = testproc::runToEnd({SALTLAB_CPACK, "-G", "DEB", "--config", (buildDir() / "CPackConfig.cmake").string(),
                                  "-B", (tmp.path / "out").string()},
                                 env);
  ASSERT_EQ(made.code, 0) << made.out << made.err;
  std::vector<fs::path> debs;
  for (auto& f : fs::directory_iterator(tmp.path / "out"))
    if (f.path().extension() == ".deb") debs.push_back(f.path());
  // The output folder is new, so exactly one package must have appeared in it.
  ASSERT_EQ(debs.size(), 1u) << made.out;
  fs::path deb = debs[0];
  // rfind with position 0 tests for a prefix. What follows the version, such as the architecture,
  // is left open.
  EXPECT_EQ(deb.filename().string().rfind("saltlab_" + std::string(SALTLAB_VERSION) + "_", 0), 0u) << deb;

  // Its control fields.
  auto field = [&](const std::string& name) {
    // Asked for a single field, dpkg-deb prints its value alone; the closing newline is cut so
    // that values compare directly.
    std::string v = testproc::runToEnd({"dpkg-deb", "-f", deb.string(), name}, env).out;
    while (!v.empty() && v.back() == '\n') v.pop_back();
    return v;
  };
  EXPECT_EQ(field("Package"), "saltlab");
  EXPECT_EQ(field("Version"), SALTLAB_VERSION);
  EXPECT_TRUE(std::regex_match(field("Maintainer"), std::regex(".+ <[^ @]+@[^ @]+>"))) << field("Maintainer");
  EXPECT_GT(field("Description").size(), 200u);
  std::string depends = field("Depends");
  std::vector<std::string> names;  // the package names, without versions, alternatives included
  std::istringstream each(depends);
  // Splits at commas, then at bars, and keeps the first word of each piece: "a (>= 2) | b, c"
  // gives a, b and c. The checks below want a count of exactly 1, so a package named twice fails
  // as well as a missing one.
  for (std::string d; std::getline(each, d, ',');) {
    std::istringstream alternatives(d);
    for (std::string a; std::getline(alternatives, a, '|');) {
      std::istringstream(a) >> a;
      names.push_back(a);
    }
  }
  // From the binary's libraries, and what they cannot show: fonts, the link
  // opener, the media plugins with a sound output.
  for (const char* p : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6svg6", "libqt6network6",
                        "libqt6webenginewidgets6", "libstdc++6", "libgstreamer1.0-0", "fonts-liberation",
                        "fonts-dejavu-core", "xdg-utils", "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good",
                        "gstreamer1.0-plugins-bad", "gstreamer1.0-nice", "gstreamer1.0-alsa"})
    EXPECT_EQ(std::count(names.begin(), names.end(), p), 1) << p << " in " << depends;
  EXPECT_EQ(field("Recommends"), "") << "what the classroom needs is a dependency";
  std::istringstream description(field("Description"));
  for (std::string line; std::getline(description, line);) EXPECT_LE(line.size(), 80u) << line;

  // Its contents.
  std::string id = SALTLAB_APP_ID;
  // In this listing the path ends the line. Searching for it between a space and a newline matches
  // whole paths, so a longer name with the same beginning does not count.
  std::string listing = testproc::runToEnd({"dpkg-deb", "-c", deb.string()}, env).out;
  for (const std::string& path : std::vector<std::string>{"./usr/bin/saltlab", "./usr/share/saltlab/practical.html",
                           "./usr/lib/saltlab/modules/libsaltlab_webview.so",
                           "./usr/share/saltlab/screenshots/start-screen.png", "./usr/share/doc/saltlab/README",
                           "./usr/share/doc/saltlab/copyright", "./usr/share/doc/saltlab/changelog.gz",
                           "./usr/share/man/man1/saltlab.1.gz",
                           "./usr/share/applications/" + id + ".desktop",
                           "./usr/share/icons/hicolor/scalable/apps/" + id + ".svg",
                           "./usr/share/metainfo/" + id + ".metainfo.xml"})
    EXPECT_NE(listing.find(" " + path + "\n"), std::string::npos) << path << " missing from\n" << listing;
  EXPECT_EQ(listing.find("./usr/bin/saltlab_"), std::string::npos) << "a developer tool is packaged";

  // Unpacked, its parts name each other rightly.
  fs::path root = tmp.path / "root";
  // dpkg -x only extracts the files: nothing is registered as installed and no maintainer script
  // runs, so it works without root rights.
  ASSERT_EQ(testproc::runToEnd({"dpkg", "-x", deb.string(), root.string()}, env).code, 0);
  fs::path usr = root / "usr";
  std::string entry = readFile(usr / "share/applications" / (id + ".desktop"));
  // The Exec value is used as a file name as it stands, so this holds only while the entry names
  // the bare program, without arguments or a folder.
  EXPECT_TRUE(fs::exists(usr / "bin" / desktopValue(entry, "Exec")));
  EXPECT_TRUE(fs::exists(usr / "share/icons/hicolor/scalable/apps" / (desktopValue(entry, "Icon") + ".svg")));
  std::string metainfo = readFile(usr / "share/metainfo" / (id + ".metainfo.xml"));
  auto [w, h] = pngSize(readFile(usr / "share/saltlab/screenshots/start-screen.png"));
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 800);
  // The metainfo states the screenshot's size in text. Taking the numbers from the picture ties
  // the two together, so a new picture size needs the metainfo and the two values above changed as
  // well.
  EXPECT_NE(metainfo.find("width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\""),
            std::string::npos);
  EXPECT_NE(metainfo.find("<release version=\"" + std::string(SALTLAB_VERSION) + "\""), std::string::npos);
  std::string readme = readFile(usr / "share/doc/saltlab/README");
  Addresses addresses = Addresses::fromBuild();
  // The README must name the addresses this build was configured with; for an empty one it must
  // say "none".
  for (auto& a : {addresses.discussion, addresses.meeting, addresses.check}) {
    std::string shown = a.empty() ? "none" : a;
    EXPECT_NE(readme.find(" " + shown + "\n"), std::string::npos) << shown << " not in the package's README:\n" << readme;
  }
  // The README lists every file the package installs.
  for (std::istringstream files(listing); std::getline(files, listing);) {
    // `listing` now holds one line at a time: the stream took its own copy before the loop began
    // to overwrite it, so the full listing is gone from here on. Lines that end in a slash are
    // folders and are passed over. Adding 2 drops the space and the dot, so " ./usr/bin/saltlab"
    // becomes "/usr/bin/saltlab".
    auto at = listing.find(" ./usr/");
    if (at == std::string::npos || listing.back() == '/') continue;
    std::string path = listing.substr(at + 2);
    // Screenshots, documents and manual pages need only their bare file name in the README; other
    // files need their full path.
    if (path.find("/screenshots/") == std::string::npos && path.rfind("/usr/share/doc/saltlab/", 0) != 0 &&
        path.find("/man/") == std::string::npos)
      EXPECT_NE(readme.find(path), std::string::npos) << path << " not listed in the package's README";
    else
      EXPECT_NE(readme.find(path.substr(path.rfind('/') + 1)), std::string::npos) << path << " not in the README";
  }
  EXPECT_NE(readFile(usr / "share/doc/saltlab/copyright").find("License: GPL-3.0+"), std::string::npos);
  if (!testproc::findOnPath("appstreamcli").empty()) {
    auto tree = testproc::runToEnd({"appstreamcli", "validate-tree", "--no-net", "--pedantic", root.string()}, env);
    EXPECT_EQ(tree.code, 0) << tree.out << tree.err;
  }

  // Every media element the classroom makes is on this machine, and comes
  // from a package the package depends on (so it is there after an install
  // without recommended packages).
  if (testproc::findOnPath("gst-inspect-1.0").empty()) {
    ADD_FAILURE() << "needs gst-inspect-1.0 (tools/setup-debian installs gstreamer1.0-tools)";
  } else {
    // Gives "" if the element is not on this machine, "(no package)" if its plugin file belongs to
    // none, and otherwise the package name. dpkg-query answers in the form "name:amd64: /path" or
    // "name: /path", so the text before the first colon is the name in both cases.
    auto packageOf = [&](const std::string& element) -> std::string {
      auto inspect = testproc::runToEnd({"gst-inspect-1.0", element}, env);
      std::smatch m;
      if (inspect.code != 0 || !std::regex_search(inspect.out, m, std::regex(R"(\n  Filename +(\S+))"))) return {};
      std::string file = m[1];
      // Where /lib is a link into /usr/lib, the plugin may be reported under one path and recorded
      // by dpkg under the other, so both are asked for.
      for (std::string candidate : {file, "/usr" + file}) {
        auto owner = testproc::runToEnd({"dpkg-query", "-S", candidate}, env);
        if (owner.code == 0) return owner.out.substr(0, owner.out.find(':'));
      }
      return "(no package)";
    };
    for (const char* element : media::kClassroomElements) {
      std::string package = packageOf(element);
      EXPECT_FALSE(package.empty()) << element << " is not on this machine";
      if (!package.empty()) {
        EXPECT_EQ(std::count(names.begin(), names.end(), package), 1)
            << element << " comes from " << package << ", not in " << depends;
      }
    }
    // Unlike the elements above, which are all required, one sound output from a package in the
    // dependencies is enough.
    bool sound = false;
    for (const char* output : media::kSoundOutputs) {
      std::string package = packageOf(output);
      sound = sound || std::count(names.begin(), names.end(), package) == 1;
    }
    EXPECT_TRUE(sound) << "no sound output among " << depends;
  }

  // lintian: no error and no warning.
  if (!testproc::findOnPath("lintian").empty()) {
    // The verdict rests on the tag lines, not on the exit code: "E: " marks an error and "W: " a
    // warning, while milder tags pass.
    auto lint = testproc::runToEnd({"lintian", "--no-tag-display-limit", deb.string()}, env);
    std::istringstream tags(lint.out + lint.err);
    for (std::string tag; std::getline(tags, tag);)
      EXPECT_FALSE(tag.rfind("E: ", 0) == 0 || tag.rfind("W: ", 0) == 0) << tag;
  }

  // The unpacked binary runs: --version, then headless, where it finds the
  // page in the unpacked share folder (not the one next to the build's binary).
  fs::path binary = usr / "bin/saltlab";
  auto version = testproc::runToEnd({binary.string(), "--version"}, env);
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, std::string("saltlab ") + SALTLAB_VERSION + "\n");

  fs::path home = tmp.path / "home";
  fs::create_directories(home);
  // The folder also serves as XDG_RUNTIME_DIR, which must be open to its owner alone.
  fs::permissions(home, fs::perms::owner_all);
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  pid_t app = testproc::spawn({binary.string(), "-platform", "offscreen", "--windowed"},
                              testproc::environmentWith({"HOME=" + home.string(), "XDG_RUNTIME_DIR=" + home.string(),
                                                         "DISPLAY=", "QT_QPA_PLATFORM="}),
                              -1, err[1]);
  // The child has its own copy of the write end. If this one stayed open, reading would not reach
  // end of file when the child exits, and an early crash would cost the full 20 seconds.
  close(err[1]);
  ASSERT_GT(app, 0);
  std::string seen;
  std::string page = waitForLine(err[0], "saltlab: files: lesson page ", 20000, seen);
  // Stopped before anything is compared, so the child does not outlive a failed check. Its exit
  // code must still be 0, so it has to end in good order when told to stop.
  int code = testproc::stop(app);
  close(err[0]);
  // canonical resolves links in the temporary path, so the program's line must name the page by
  // its resolved path.
  EXPECT_EQ(page, fs::canonical(usr / "share/saltlab/practical.html").string()) << seen;
  EXPECT_EQ(code, 0) << seen;
}

TEST(DesktopFiles, MenuEntryAndMetainfoPassTheirValidators) {
  ensureToolkit();
  fs::path dir = buildDir() / "packaging";
  std::string id = SALTLAB_APP_ID;
  auto env = testproc::environmentWith({});
  // A missing validator is noted, not skipped on at once, so the other one still runs. The skip at
  // the end does not hide a failure recorded before it.
  std::string missing;
  if (testproc::findOnPath("desktop-file-validate").empty()) {
    missing += " desktop-file-validate";
  } else {
    auto v = testproc::runToEnd({"desktop-file-validate", (dir / (id + ".desktop")).string()}, env);
    EXPECT_EQ(v.code, 0) << v.out << v.err;
    // Not even a hint: one main category.
    EXPECT_EQ(v.out + v.err, "");
  }
  if (testproc::findOnPath("appstreamcli").empty()) {
    missing += " appstreamcli";
  } else {
    // --no-net: the screenshot's address is where it will be published, not
    // something to fetch in a test.
    auto v = testproc::runToEnd(
        {"appstreamcli", "validate", "--no-net", "--pedantic", (dir / (id + ".metainfo.xml")).string()}, env);
    EXPECT_EQ(v.code, 0) << v.out << v.err;
  }
  if (!missing.empty()) GTEST_SKIP() << "needs" << missing << " (tools/setup-debian installs them)";
}

}  // namespace
