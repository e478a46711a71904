// Private temporary copies: the folder they go in, making and filling them
// through one descriptor each, and removing the ones a dead run left behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/diagnostics.h"
#include "platform/services/real_services.h"

namespace saltlab {
namespace {

constexpr char kPrefix[] = "saltlab-";
constexpr char kSuffix[] = ".html";
constexpr size_t kRandomChars = 6;

std::string lastError() { return std::strerror(errno); }

// A folder the user may write in and nobody else can tamper with.
bool usableFolder(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (access(path.c_str(), W_OK | X_OK) != 0) return false;
  const bool own = st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  const bool sticky = (st.st_mode & S_ISVTX) != 0;
  return own || sticky;
}

std::string chooseFolder() {
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value && usableFolder(value)) return value;
  }
  return usableFolder("/tmp") ? "/tmp" : std::string();
}

// Whether `path` still names the regular file open as `fd`.
bool stillNames(int fd, const std::string& path) {
  struct stat open {}, named {};
  return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool looksLikeOurs(const char* name) {
  const size_t prefix = sizeof kPrefix - 1, suffix = sizeof kSuffix - 1;
  if (std::strlen(name) != prefix + kRandomChars + suffix) return false;
  if (std::strncmp(name, kPrefix, prefix) != 0 || std::strcmp(name + prefix + kRandomChars, kSuffix) != 0)
    return false;
  for (size_t i = prefix; i < prefix + kRandomChars; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// The whole of a regular file of at most `cap` bytes, or nothing.
std::optional<std::string> readSmallFile(const std::string& path, long cap) {
  // Non-blocking, so opening a FIFO does not wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    diag("files: cannot read " + path + ": " + lastError());
    return std::nullopt;
  }
  struct stat st {};
  std::optional<std::string> bytes;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    diag("files: will not copy " + path + ": not a regular file");
  } else if (st.st_size > cap) {
    diag("files: will not copy " + path + ": " + std::to_string(st.st_size) + " bytes, more than " +
         std::to_string(cap));
  } else {
    // Read to the end, but never past the cap: the file may grow meanwhile.
    std::string data;
    char buf[16384];
    for (;;) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        diag("files: cannot read " + path + ": " + lastError());
        break;
      }
      if (n == 0) {
        bytes = std::move(data);
        break;
      }
      data.append(buf, size_t(n));
      if (data.size() > size_t(cap)) {
        diag("files: will not copy " + path + ": it grew past " + std::to_string(cap) + " bytes");
        break;
      }
    }
  }
  close(fd);
  return bytes;
}

bool writeAll(int fd, const std::string& bytes) {
  if (ftruncate(fd, 0) != 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

bool isRegularFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error) && !error;
}

TemporaryCopies::TemporaryCopies() : TemporaryCopies(chooseFolder()) {}

TemporaryCopies::TemporaryCopies(const std::string& folder) {
  if (usableFolder(folder))
    folder_ = folder;
  else
    diag("files: no usable folder for temporary copies" + (folder.empty() ? std::string() : " (" + folder + ")"));
  removeStale();
}

TemporaryCopies::~TemporaryCopies() {
  for (auto& m : made_) {
    if (stillNames(m.fd, m.path)) unlink(m.path.c_str());
    close(m.fd);
  }
}

void TemporaryCopies::removeStale() {
  if (folder_.empty()) return;
  DIR* dir = opendir(folder_.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    if (!looksLikeOurs(entry->d_name)) continue;
    const std::string path = folder_ + "/" + entry->d_name;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // Ours, and held by no running copy (whose lock would make this fail).
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNames(fd, path)) {
      unlink(path.c_str());
      diag("files: removed a stale copy " + path);
    }
    close(fd);
  }
  closedir(dir);
}

std::optional<std::string> TemporaryCopies::make() {
  if (folder_.empty()) return std::nullopt;
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string path = folder_ + "/" + kPrefix + std::string(kRandomChars, 'X') + kSuffix;
    // A new name, created exclusively and readable by the owner only.
    const int fd = mkostemps(path.data(), int(sizeof kSuffix - 1), O_CLOEXEC);
    if (fd < 0) {
      diag("files: no temporary file in " + folder_ + ": " + lastError());
      return std::nullopt;
    }
    // Locked before anyone else can take it for stale; should another start
    // have removed it in between, the name is no longer ours: try another.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNames(fd, path)) {
      made_.push_back({path, fd});
      return path;
    }
    close(fd);
  }
  diag("files: no temporary file in " + folder_);
  return std::nullopt;
}

bool TemporaryCopies::copy(const std::string& from, const std::string& to) {
  const Made* target = nullptr;
  for (auto& m : made_)
    if (m.path == to) target = &m;
  if (!target) {
    diag("files: will not write " + to + ": not a temporary copy of ours");
    return false;
  }
  const std::optional<std::string> bytes = readSmallFile(from, kLargestCopy);
  if (!bytes) return false;
  if (!stillNames(target->fd, to)) {
    diag("files: will not write " + to + ": something else stands at its name now");
    return false;
  }
  if (!writeAll(target->fd, *bytes)) {
    diag("files: cannot write " + to + ": " + lastError());
    return false;
  }
  return true;
}

}  // namespace saltlab
