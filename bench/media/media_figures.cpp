// saltlab_media_figures: what the serverless media group costs at 160 x 120.
// Two participants with test sources join "video chat" inside a private
// network namespace (the program starts itself again in one); it reports
// the time from joining to the first remote picture (both at once, and for
// one joining a group already under way), the pictures and sounds received
// per second, the processor time of the media threads and of the
// user-interface thread, and the memory the pipelines take.
//
// With --server N, the same for N participants meeting in one room of a
// classroom server (the media server started inside the namespace, as the
// tests do): per participant, the time from joining to its first remote
// picture, pictures and sounds received per second, processor and memory
// (this process's, divided among the participants), and the server's own.
//
//   saltlab_media_figures [SECONDS] [--server N]   measuring window, 10 by default
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/real_services.h"
#include "platform/testing/media_participant.h"
#include "platform/testing/media_server.h"
#include "platform/testing/private_network.h"
#include "platform/testing/process_stats.h"
#include "platform/toolkit.h"

using namespace saltlab;

namespace {

double nowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Processor seconds of this process's threads: the user-interface thread
// (the main one) and all the others (the pipelines' streaming threads).
struct ThreadTimes {
  double ui = 0, others = 0;
};

ThreadTimes threadTimes() {
  ThreadTimes t;
  double tick = double(sysconf(_SC_CLK_TCK));
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return t;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream stat(std::string("/proc/self/task/") + e->d_name + "/stat");
    std::string line;
    std::getline(stat, line);
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    // Fields after the command: state is the 3rd; utime and stime the 14th and 15th.
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::stod(field);
      if (i == 15) stime = std::stod(field);
    }
    double seconds = (utime + stime) / tick;
    (std::atoi(e->d_name) == getpid() ? t.ui : t.others) += seconds;
  }
  closedir(dir);
  return t;
}

double firstPicture(MediaParticipant& p, double since, int timeoutMs) {
  if (!runEventsUntil([&] { return p.seesPictures(); }, timeoutMs)) return -1;
  return nowMs() - since;
}

int measure(double seconds) {
  std::string why;
  if (!prepareLoopbackMulticast(&why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  ensureToolkit();
  double mb = 1024.0 * 1024.0;
  size_t before = residentMemoryBytes();

  MediaParticipant a(testDevices(0xC03030, 440)), b(testDevices(0x3070C0, 660));
  double t0 = nowMs();
  a.join("video chat");
  b.join("video chat");
  double aFirst = firstPicture(a, t0, 10000), bFirst = firstPicture(b, t0, 10000);
  std::printf("join to first remote picture, both joining at once: %.0f ms and %.0f ms\n", aFirst, bFirst);

  // Settle, then measure a steady window.
  runEventsUntil([] { return false; }, 1000);
  size_t steady = residentMemoryBytes();
  auto aStart = a.received(), bStart = b.received();
  ThreadTimes cpu0 = threadTimes();
  double w0 = nowMs();
  runEventsUntil([] { return false; }, int(seconds * 1000));
  double wall = (nowMs() - w0) / 1000;
  ThreadTimes cpu1 = threadTimes();
  auto aEnd = a.received(), bEnd = b.received();
  std::printf("pictures received per second: %.1f and %.1f (sent at 15)\n",
              (aEnd.framesShown - aStart.framesShown) / wall, (bEnd.framesShown - bStart.framesShown) / wall);
  std::printf("sounds decoded per second: %.1f and %.1f (20 ms each)\n",
              (aEnd.audioBuffers - aStart.audioBuffers) / wall, (bEnd.audioBuffers - bStart.audioBuffers) / wall);
  std::printf("processor, two participants: media threads %.1f %% of one core, user-interface thread %.1f %%\n",
              100 * (cpu1.others - cpu0.others) / wall, 100 * (cpu1.ui - cpu0.ui) / wall);
  std::printf("memory of two participants' pipelines: %.1f MB (resident, %.1f MB before joining)\n",
              (steady - before) / mb, before / mb);

  // A third participant joins the group under way, at five moments that
  // fall differently between the others' key frames (one a second).
  std::vector<double> late;
  for (int i = 0; i < 5; ++i) {
    runEventsUntil([] { return false; }, 200 + 170 * i);
    MediaParticipant third(testDevices(0x30A040, 550));
    double t1 = nowMs();
    third.join("video chat");
    late.push_back(firstPicture(third, t1, 10000));
  }
  std::sort(late.begin(), late.end());
  std::printf("join to first remote picture, joining a group under way: %.0f / %.0f / %.0f ms (min / median / max of 5)\n",
              late.front(), late[2], late.back());
  return aFirst >= 0 && bFirst >= 0 && late.front() >= 0 ? 0 : 1;
}

// Processor seconds and resident bytes of another process.
struct ProcessUse {
  double cpu = 0;
  double rssBytes = 0;
};

ProcessUse processUse(pid_t pid) {
  ProcessUse u;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  auto close = line.rfind(')');
  if (close == std::string::npos) return u;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0, rss = 0;
  for (int i = 3; i <= 24 && rest >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) stime = std::stod(field);
    if (i == 24) rss = std::stod(field);
  }
  u.cpu = (utime + stime) / double(sysconf(_SC_CLK_TCK));
  u.rssBytes = rss * double(sysconf(_SC_PAGESIZE));
  return u;
}

int measureServer(int participants, double seconds) {
  std::string why;
  if (!prepareIceNetwork(&why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  TestMediaServer server;
  if (!server.start(&why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  ensureToolkit();
  double mb = 1024.0 * 1024.0;
  size_t before = residentMemoryBytes();
  std::vector<std::unique_ptr<MediaParticipant>> room;
  for (int i = 0; i < participants; ++i) {
    MediaSettings s = testDevices(0x204060 + 0x101010 * uint32_t(i), 300 + 60 * i);
    s.transport = MediaSettings::Transport::Server;
    s.serverUrl = server.url();
    room.push_back(std::make_unique<MediaParticipant>(s));
  }
  double t0 = nowMs();
  for (auto& p : room) p->join("video chat");
  std::vector<double> first(room.size(), -1);
  runEventsUntil(
      [&] {
        bool all = true;
        for (size_t i = 0; i < room.size(); ++i) {
          if (first[i] < 0 && room[i]->seesPictures()) first[i] = nowMs() - t0;
          all = all && first[i] >= 0;
        }
        return all;
      },
      20000);
  std::vector<double> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  std::printf("%d participants in one room of a classroom server\n", participants);
  std::printf("start to first remote picture: %.0f / %.0f / %.0f ms (min / median / max)\n", sorted.front(),
              sorted[sorted.size() / 2], sorted.back());

  runEventsUntil([] { return false; }, 2000);
  size_t steady = residentMemoryBytes();
  std::vector<MediaStreamStats> start;
  for (auto& p : room) start.push_back(p->received());
  ThreadTimes cpu0 = threadTimes();
  ProcessUse server0 = processUse(server.pid());
  double w0 = nowMs();
  runEventsUntil([] { return false; }, int(seconds * 1000));
  double wall = (nowMs() - w0) / 1000;
  ThreadTimes cpu1 = threadTimes();
  ProcessUse server1 = processUse(server.pid());
  double fpsLow = 1e9, fpsHigh = 0, soundLow = 1e9;
  for (size_t i = 0; i < room.size(); ++i) {
    auto end = room[i]->received();
    double fps = (end.framesShown - start[i].framesShown) / wall;
    fpsLow = std::min(fpsLow, fps);
    fpsHigh = std::max(fpsHigh, fps);
    soundLow = std::min(soundLow, (end.audioBuffers - start[i].audioBuffers) / wall);
  }
  double cpu = 100 * ((cpu1.others - cpu0.others) + (cpu1.ui - cpu0.ui)) / wall;
  std::printf("pictures received per second: %.1f to %.1f (sent at 15); sounds at least %.1f a second (50 sent)\n",
              fpsLow, fpsHigh, soundLow);
  std::printf("processor per participant: %.1f %% of one core (all %d: %.1f %%, user-interface thread %.1f %%)\n",
              cpu / participants, participants, cpu, 100 * (cpu1.ui - cpu0.ui) / wall);
  std::printf("memory per participant: %.1f MB resident (all %d: %.1f MB over %.1f MB before joining)\n",
              (steady - before) / mb / participants, participants, (steady - before) / mb, before / mb);
  std::printf("the server: %.1f %% of one core, %.1f MB resident\n", 100 * (server1.cpu - server0.cpu) / wall,
              server1.rssBytes / mb);
  bool ok = sorted.front() >= 0;
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  int serverParticipants = 0;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--server" && i + 1 < args.size()) serverParticipants = std::atoi(args[++i].c_str());
    else if (std::atof(args[i].c_str()) > 0) seconds = std::atof(args[i].c_str());
  }
  if (startedInPrivateNetwork()) return serverParticipants > 0 ? measureServer(serverParticipants, seconds) : measure(seconds);
  if (serverParticipants > 0 && TestMediaServer::program().empty()) {
    std::fprintf(stderr, "cannot measure: the media server (janus) is not installed\n");
    return 2;
  }
  args.clear();
  args.push_back(std::to_string(seconds));
  if (serverParticipants > 0) args.insert(args.end(), {"--server", std::to_string(serverParticipants)});
  auto run = runInPrivateNetwork(args);
  if (!run.allowed) {
    std::fprintf(stderr, "cannot measure: %s\n", run.why.c_str());
    return 2;
  }
  return run.exitCode;
}
