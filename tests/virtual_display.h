// A private X display for tests that drive the real application window, and
// the window's place on it (through xdotool).
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "subprocess.h"

namespace testproc {

class VirtualDisplay {
 public:
  // Starts `xvfb` with one screen of `width` by `height`; name() is empty if
  // it did not come up. Under a heavy load a server can fail to start, two
  // starting at once can want the same display, and one can lose its display
  // after saying it is ready: each try takes a display that no server holds,
  // the display is checked to answer, and a failed try is followed by
  // another.
  VirtualDisplay(const std::string& xvfb, int width, int height) {
    std::mt19937 pick(static_cast<uint32_t>(getpid()) * 7919u ^
                      static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < kAttempts && name_.empty(); ++attempt) {
      int number = freeDisplay(pick);
      if (number < 0) break;
      if (start(xvfb, number, width, height)) name_ = std::string(":").append(std::to_string(number));
      else std::this_thread::sleep_for(std::chrono::milliseconds(100 * (attempt + 1)));
    }
  }
  ~VirtualDisplay() { stop(server_); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& name() const { return name_; }

 private:
  static constexpr int kAttempts = 8;

  // A display number that no server's lock or socket holds.
  static int freeDisplay(std::mt19937& pick) {
    for (int i = 0; i < 200; ++i) {
      int n = 100 + static_cast<int>(pick() % 800);
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock", socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (access(lock.c_str(), F_OK) != 0 && access(socket.c_str(), F_OK) != 0) return n;
    }
    return -1;
  }

  // Starts the server on `number`; true once it says it is ready (it writes
  // the number on the pipe then), within 30 s.
  bool start(const std::string& xvfb, int number, int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = spawn({xvfb, std::string(":").append(std::to_string(number)), "-displayfd", std::to_string(fds[1]), "-screen", "0",
                       std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
                      environmentWith({}));
    close(fds[1]);
    std::string said;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pid > 0 && said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char buf[32];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;  // it closed the pipe: it failed
      said.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (pid > 0 && std::atoi(said.c_str()) == number && said.find('\n') != std::string::npos &&
        answers(pid, number)) {
      server_ = pid;
      return true;
    }
    stop(pid);
    return false;
  }

  // Whether the server still runs and takes connections on display `number`.
  static bool answers(pid_t server, int number) {
    for (int i = 0; i < 40; ++i) {
      int st;
      if (waitpid(server, &st, WNOHANG) == server) return false;
      int s = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::snprintf(addr.sun_path, sizeof addr.sun_path, "/tmp/.X11-unix/X%d", number);
      bool ok = s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      if (s >= 0) close(s);
      if (ok) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  pid_t server_ = -1;
  std::string name_;
};

struct WindowGeometry {
  double x = 0, y = 0, width = 0, height = 0;
};

// The id of the shown window titled "saltlab" on the display of `env`,
// waited for up to about 10 s; empty if none appeared.
inline std::string findAppWindow(const std::string& xdotool, const std::vector<std::string>& env) {
  std::string window;
  for (int i = 0; i < 250 && window.empty(); ++i) {
    std::istringstream(run({xdotool, "search", "--onlyvisible", "--name", "^saltlab$"}, env)) >> window;
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  return window;
}

inline WindowGeometry windowGeometry(const std::string& xdotool, const std::string& window,
                                     const std::vector<std::string>& env) {
  WindowGeometry g;
  std::istringstream shell(run({xdotool, "getwindowgeometry", "--shell", window}, env));
  std::string line;
  while (std::getline(shell, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    double v = std::atof(line.c_str() + eq + 1);
    if (key == "X") g.x = v;
    if (key == "Y") g.y = v;
    if (key == "WIDTH") g.width = v;
    if (key == "HEIGHT") g.height = v;
  }
  return g;
}

}  // namespace testproc
