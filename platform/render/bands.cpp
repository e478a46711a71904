#include "platform/render/bands.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#if defined(__EMSCRIPTEN__) && !defined(SALTLAB_NO_THREADS)
#define SALTLAB_NO_THREADS 1
#endif

#ifndef SALTLAB_NO_THREADS
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <sched.h>
#endif
#endif

namespace saltlab {

namespace {

#ifndef SALTLAB_NO_THREADS

constexpr int kMostThreads = 8;

int coresAllowed() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::atomic<int> gThreads{0};  // 0: not yet decided

// Worker threads kept for the process: each wakes for a new set of bands,
// takes bands until none is left, and says it is done.
class Workers {
 public:
  ~Workers() {
    {
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

  bool run(int count, const std::function<void(int)>& job, int threads) {
    std::unique_lock<std::mutex> busy(use_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    const int helpers = std::min(threads, count / kBandsPerThread) - 1;
    if (helpers < 1) return false;
    {
      std::unique_lock<std::mutex> l(m_);
      while (static_cast<int>(threads_.size()) < helpers) threads_.emplace_back([this] { work(); });
      job_ = &job;
      count_ = count;
      next_.store(0);
      helpers_ = helpers;
      running_ = helpers;
      ++generation_;
    }
    // Only as many threads woken as there are helpers: each wake costs the
    // woken and the waker a switch, which a small frame does not pay back.
    for (int i = 0; i < helpers; ++i) wake_.notify_one();
    take(job, count);
    std::unique_lock<std::mutex> l(m_);
    // Every band is taken: the helpers not yet woken are not waited for. (A
    // wake can also go to a helper already done with this set, which then
    // sleeps again: waiting for one more would wait for ever.)
    running_ -= helpers_;
    helpers_ = 0;
    done_.wait(l, [this] { return running_ == 0; });
    job_ = nullptr;
    return true;
  }

 private:
  void take(const std::function<void(int)>& job, int count) {
    for (int i; (i = next_.fetch_add(1)) < count;) job(i);
  }

  void work() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
      wake_.wait(l, [&] { return stop_ || (generation_ != seen && helpers_ > 0); });
      if (stop_) return;
      seen = generation_;
      --helpers_;  // this set of bands has one helper fewer to wake
      const std::function<void(int)>* job = job_;
      const int count = count_;
      l.unlock();
      take(*job, count);
      l.lock();
      if (--running_ == 0) done_.notify_all();
    }
  }

  std::mutex use_;  // one frame's bands at a time
  std::mutex m_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* job_ = nullptr;
  int count_ = 0, helpers_ = 0, running_ = 0;
  std::atomic<int> next_{0};
  uint64_t generation_ = 0;
  bool stop_ = false;
};

Workers& workers() {
  static Workers w;
  return w;
}

#endif

}  // namespace

#ifdef SALTLAB_NO_THREADS

int renderThreads() { return 1; }
void setRenderThreads(int) {}
void inBands(int count, const std::function<void(int)>& job) {
  for (int i = 0; i < count; ++i) job(i);
}

#else

int renderThreads() {
  int n = gThreads.load();
  if (!n) {
    const char* asked = std::getenv("SALTLAB_RENDER_THREADS");
    n = std::clamp(asked && std::atoi(asked) > 0 ? std::atoi(asked) : coresAllowed(), 1, kMostThreads);
    gThreads.store(n);
  }
  return n;
}

void setRenderThreads(int threads) { gThreads.store(std::clamp(threads, 1, kMostThreads)); }

void inBands(int count, const std::function<void(int)>& job) {
  const int threads = renderThreads();
  if (count <= 0) return;
  if (threads > 1 && count >= 2 * kBandsPerThread && workers().run(count, job, threads)) return;
  for (int i = 0; i < count; ++i) job(i);
}

#endif

}  // namespace saltlab
