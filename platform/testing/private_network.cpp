#include "platform/testing/private_network.h"

#include <fcntl.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace saltlab {

namespace {

constexpr const char* kMarker = "SALTLAB_PRIVATE_NETWORK=1";

bool writeFile(const char* path, const char* text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = write(fd, text, strlen(text));
  close(fd);
  return n == ssize_t(strlen(text));
}

}  // namespace

bool startedInPrivateNetwork() {
  const char* v = std::getenv("SALTLAB_PRIVATE_NETWORK");
  return v && std::strcmp(v, "1") == 0;
}

PrivateNetworkRun runInPrivateNetwork(const std::vector<std::string>& args) {
  // Everything the child needs is made before the fork: after it, only
  // system calls until exec.
  std::vector<std::string> argv{"/proc/self/exe"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  for (auto& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SALTLAB_PRIVATE_NETWORK=", 24) != 0) env.emplace_back(*e);
  env.emplace_back(kMarker);
#if defined(__SANITIZE_ADDRESS__)
  // Where the run uses GStreamer, GLib leaks its first table of quarks on
  // purpose when it outgrows it. That allocation is made by GLib's
  // constructor at load time; only a full unwind of each allocation shows
  // that, so the leak can be told from ours (see the suppression below).
  // The loader's frame is the eighth of that allocation's stack: unwinding
  // ten frames instead of the default thirty keeps it in sight at a third
  // of the cost. Unwinding is most of what the media libraries cost here
  // (building three participants' pipelines on the user-interface thread
  // took 8.4 s with thirty frames, 2.6 s with ten, 0.2 s unwinding quickly),
  // and a run whose user-interface thread is held that long shows no
  // picture in time. Options from the environment may ask for more frames.
  std::string asan = "ASAN_OPTIONS=malloc_context_size=10:";
  for (auto it = env.begin(); it != env.end(); ++it)
    if (it->rfind("ASAN_OPTIONS=", 0) == 0) {
      asan += it->substr(std::strlen("ASAN_OPTIONS=")) + ":";
      env.erase(it);
      break;
    }
  env.push_back(asan + "fast_unwind_on_malloc=0");
  // GLib's slices as plain allocations, so the leak checker sees them too.
  std::erase_if(env, [](const std::string& e) { return e.rfind("G_SLICE=", 0) == 0; });
  env.emplace_back("G_SLICE=always-malloc");
#endif
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string uidMap = "0 " + std::to_string(getuid()) + " 1";
  std::string gidMap = "0 " + std::to_string(getgid()) + " 1";

  PrivateNetworkRun run;
  int report[2];  // the child writes errno here if it cannot get in; exec closes it
  if (pipe2(report, O_CLOEXEC) != 0) {
    run.why = std::string("no pipe: ") + std::strerror(errno);
    return run;
  }
  pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    run.why = std::string("cannot fork: ") + std::strerror(errno);
    return run;
  }
  if (pid == 0) {
    close(report[0]);
    bool in = unshare(CLONE_NEWNET) == 0;
    if (!in && unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0) {
      in = writeFile("/proc/self/setgroups", "deny") && writeFile("/proc/self/uid_map", uidMap.c_str()) &&
           writeFile("/proc/self/gid_map", gidMap.c_str());
    }
    int error = in ? 0 : errno;
    if (in) {
      execve(argp[0], argp.data(), envp.data());
      error = errno;
    }
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  close(report[1]);
  int error = 0;
  ssize_t got = read(report[0], &error, sizeof error);
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (got == ssize_t(sizeof error)) {
    run.why = std::string("no private network namespace here (") + std::strerror(error) + ")";
    return run;
  }
  run.allowed = true;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

bool onlyLoopbackHere(std::string* why) {
  auto fail = [why](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  if (!startedInPrivateNetwork()) return fail("not started in a private network");
  struct if_nameindex* names = if_nameindex();
  if (!names) return fail("cannot list network interfaces");
  std::string others;
  for (auto* n = names; n->if_index != 0; ++n)
    if (std::strcmp(n->if_name, "lo") != 0) others += std::string(" ") + n->if_name;
  if_freenameindex(names);
  if (!others.empty()) return fail("refusing: this network has more than loopback:" + others);
  return true;
}

bool prepareLoopbackMulticast(std::string* why) {
  auto fail = [why](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  if (!onlyLoopbackHere(why)) return false;

  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::string("no socket: ") + std::strerror(errno));
  ifreq lo{};
  std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ioctl(fd, SIOCGIFFLAGS, &lo) == 0;
  lo.ifr_flags |= IFF_UP;
  up = up && ioctl(fd, SIOCSIFFLAGS, &lo) == 0;
  if (!up) {
    close(fd);
    return fail(std::string("cannot bring loopback up: ") + std::strerror(errno));
  }
  // 224.0.0.0/4 over loopback.
  rtentry route{};
  auto* dst = reinterpret_cast<sockaddr_in*>(&route.rt_dst);
  auto* mask = reinterpret_cast<sockaddr_in*>(&route.rt_genmask);
  dst->sin_family = mask->sin_family = AF_INET;
  dst->sin_addr.s_addr = htonl(0xE0000000u);
  mask->sin_addr.s_addr = htonl(0xF0000000u);
  reinterpret_cast<sockaddr_in*>(&route.rt_gateway)->sin_family = AF_INET;
  char device[] = "lo";
  route.rt_dev = device;
  route.rt_flags = RTF_UP;
  bool routed = ioctl(fd, SIOCADDRT, &route) == 0 || errno == EEXIST;
  int error = errno;
  close(fd);
  if (!routed) return fail(std::string("cannot route multicast over loopback: ") + std::strerror(error));
  return true;
}

}  // namespace saltlab
