/*
 * Sets up a network address for ICE, writes a throwaway Janus configuration and runs the server on
 * it as a child process. prepareIceNetwork does the first part by running the ip program step by
 * step; it comes before the server, whose configuration names the interface made there. The
 * constructor only writes files, start() forks and polls the port, and kill() or the destructor
 * ends the process. folder_ and pid_ carry the state between them: an empty folder_ means that no
 * configuration could be made, and pid_ is above zero only between a fork and the reaping of that
 * child.
 */
#include "platform/testing/media_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/services/class_code.h"
#include "platform/services/janus_messages.h"
#include "platform/testing/private_network.h"

extern char** environ;

namespace saltlab {

namespace fs = std::filesystem;

namespace {

// Runs a program to its end; its exit status (-1 when it does not start).
int run(const std::vector<std::string>& args) {
  // The pointers borrow from `args`, and the list must end in a null. posix_spawn does not search
  // PATH, so args[0] has to be a full path. A program ended by a signal also gives -1, so callers
  // need only compare with 0.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Order is preference: the first path this process may execute wins, and an empty string means
// none.
std::string firstExisting(std::initializer_list<const char*> paths) {
  for (const char* p : paths)
    if (access(p, X_OK) == 0) return p;
  return {};
}

// Where the package put its plugins and transports.
std::string libraryFolder() {
  // A folder counts only if it has a `plugins` folder inside. The error_code overload makes an
  // unreadable path a plain "no" instead of an exception.
  for (const char* d : {"/usr/lib/x86_64-linux-gnu/janus", "/usr/lib/aarch64-linux-gnu/janus", "/usr/lib/janus"})
    if (std::error_code e; fs::is_directory(fs::path(d) / "plugins", e)) return d;
  return {};
}

void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Only completes a TCP connection and closes it, with no WebSocket handshake. On a local address a
// port without a listener refuses at once, so this can be polled.
bool answers(const char* address, int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(port));
  inet_pton(AF_INET, address, &to.sin_addr);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  close(fd);
  return ok;
}

}  // namespace

// Works once per namespace: after ci0 and ci1 exist, the loopback check at the top refuses a
// second call. That check must stay ahead of the steps, which change whatever network the process
// is in.
bool prepareIceNetwork(std::string* why) {
  auto fail = [why](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  if (!onlyLoopbackHere(why)) return false;
  std::string ip = firstExisting({"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"});
  if (ip.empty()) return fail("needs the ip program (iproute2)");
  const std::vector<std::vector<std::string>> steps = {
      {ip, "link", "set", "lo", "up"},
      {ip, "link", "add", "ci0", "type", "veth", "peer", "name", "ci1"},
      // No IPv6 link-local addresses arriving a moment after the links come
      // up: a browser started meanwhile takes that for a changed network
      // and drops what it was loading.
      {ip, "link", "set", "ci0", "addrgenmode", "none"},
      {ip, "link", "set", "ci1", "addrgenmode", "none"},
      {ip, "addr", "add", std::string(TestMediaServer::kAddress) + "/32", "dev", "ci0"},
      {ip, "link", "set", "ci0", "up"},
      {ip, "link", "set", "ci1", "up"},
  };
  // Stops at the first failure, since later steps need the links made by earlier ones. Nothing is
  // undone.
  for (auto& step : steps) {
    if (run(step) != 0) {
      std::string line;
      for (auto& a : step) line += " " + a;
      return fail("cannot set up the test network:" + line);
    }
  }
  return true;
}

std::string TestMediaServer::program() {
  if (libraryFolder().empty()) return {};
  return firstExisting({"/usr/bin/janus", "/usr/local/bin/janus"});
}

TestMediaServer::TestMediaServer(const std::string& configuredGroup, const std::string& classCode,
                                 const std::string& secret) {
  media::ClassKeys keys = media::classKeys(configuredGroup, classCode);
  char pattern[] = "/tmp/saltlab-media-server-XXXXXX";
  // mkdtemp fills in the X's in place, hence the writable array. On failure folder_ stays empty,
  // which start() reports and the destructor skips.
  if (!mkdtemp(pattern)) return;
  folder_ = pattern;
  fs::path dir(folder_);
  std::string lib = libraryFolder();
  write(dir / "janus.jcfg",
        "general: {\n"
        "  configs_folder = \"" + folder_ + "\"\n"
        "  plugins_folder = \"" + lib + "/plugins\"\n"
        "  transports_folder = \"" + lib + "/transports\"\n"
        "  events_folder = \"" + lib + "/events\"\n"
        "  loggers_folder = \"" + lib + "/loggers\"\n"
        "  debug_level = 4\n"
        "}\n"
        "media: {\n  ipv6 = false\n  rtp_port_range = \"20000-20999\"\n}\n"
        "nat: {\n  ice_enforce_list = \"ci0\"\n  ignore_mdns = true\n}\n"
        "plugins: {\n  disable = \"libjanus_audiobridge.so,libjanus_echotest.so,libjanus_recordplay.so,"
        "libjanus_sip.so,libjanus_nosip.so,libjanus_streaming.so,libjanus_textroom.so,libjanus_videocall.so,"
        "libjanus_voicemail.so,libjanus_duktape.so,libjanus_lua.so\"\n}\n"
        "transports: {\n  disable = \"libjanus_http.so,libjanus_mqtt.so,libjanus_nanomsg.so,libjanus_pfunix.so,"
        "libjanus_rabbitmq.so\"\n}\n"
        "loggers: {\n  disable = \"libjanus_jsonlog.so\"\n}\n"
        "events: {\n  broadcast = false\n}\n");
  write(dir / "janus.transport.websockets.jcfg",
        "general: {\n  json = \"compact\"\n  ws = true\n  ws_port = " + std::to_string(kPort) + "\n  ws_ip = \"" +
            kAddress + "\"\n  wss = false\n}\nadmin: {\n  admin_ws = false\n  admin_wss = false\n}\n");
  // The room as the README tells a school to set it up.
  write(dir / "janus.plugin.videoroom.jcfg",
        "general: {\n}\n"
        "room-" + std::to_string(keys.room) + ": {\n"
        "  description = \"" + configuredGroup + "\"\n" +
        (keys.pin.empty() ? "" : "  pin = \"" + keys.pin + "\"\n") +
        (secret.empty() ? "" : "  secret = \"" + secret + "\"\n") +
        "  is_private = true\n  require_pvtid = true\n  publishers = 40\n  bitrate = 256000\n  fir_freq = 1\n"
        "  audiocodec = \"opus\"\n  videocodec = \"vp8\"\n}\n");
}

// The process goes first, so that it cannot write into the folder while it is being removed. With
// an error_code, remove_all reports failures without throwing out of the destructor.
TestMediaServer::~TestMediaServer() {
  kill();
  if (!folder_.empty()) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
}

bool TestMediaServer::start(std::string* why) {
  auto fail = [why](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  std::string binary = program();
  if (binary.empty()) return fail("the media server (janus) is not installed");
  if (folder_.empty()) return fail("no folder for its configuration");
  if (running()) return true;
  std::vector<std::string> args{binary, "-C", folder_ + "/janus.jcfg", "-F", folder_, "-o", "-N",
                                "-L", folder_ + "/janus.log"};
  // Built before the fork, because the child of a threaded process may make only async-signal-safe
  // calls, and allocating is not one.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t parent = getpid();
  // The death signal set in the child follows the thread that forked, not the whole process, so
  // call start() from a thread that outlives the server.
  pid_ = fork();
  if (pid_ < 0) return fail("cannot start " + binary);
  if (pid_ == 0) {
    // The server goes with the test, however the test ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no signal would ever come; a changed parent id
    // reveals that.
    if (getppid() != parent) _exit(127);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, and the parent's waitpid loop then sees the child end.
    _exit(127);
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    if (answers(kAddress, kPort)) return true;
    int status;
    // WNOHANG gives 0 while the server still runs. Once it is reaped its pid may be reused, so
    // pid_ is cleared before anything could signal it.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return fail("the media server ended at once:\n" + logTail());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill();
  return fail("the media server's port did not answer within 10 s:\n" + logTail());
}

void TestMediaServer::kill() {
  // The guard matters: a pid of 0 or -1 would send SIGKILL to the whole process group or to every
  // process we may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status;
  // SIGKILL cannot be ignored, so this wait is short; it leaves no zombie, and start() can run
  // again on the same folder.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string TestMediaServer::url() const {
  return "ws://" + std::string(kAddress) + ":" + std::to_string(kPort) + "/";
}

// A missing log gives an empty string. With the default limit, a log of 10000 bytes is returned
// from offset 6000, possibly in the middle of a line.
std::string TestMediaServer::logTail(size_t bytes) const {
  std::ifstream in(folder_ + "/janus.log");
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  return text.size() > bytes ? text.substr(text.size() - bytes) : text;
}

}  // namespace saltlab
