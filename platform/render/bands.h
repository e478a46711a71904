// A frame drawn in bands on the cores the process may run on: the bands of
// one frame are shared among a few kept worker threads and the caller, each
// band drawn whole by one of them, so the pixels are those of one thread.
// Builds without threads (the browser's, SALTLAB_NO_THREADS) draw every band
// on the caller's thread.
#pragma once

#include <functional>

namespace saltlab {

// Bands a thread is worth waking for: fewer than twice this many run on the
// caller alone, more on one thread for every this many at most.
constexpr int kBandsPerThread = 4;

// Runs job(0) .. job(count - 1), each once, on up to renderThreads() threads
// (the caller's among them), and returns when all have run. A call made while
// another is under way (from another thread) runs on its caller alone.
void inBands(int count, const std::function<void(int)>& job);

// The threads a frame is drawn on: SALTLAB_RENDER_THREADS where set, else
// the cores this process may run on (its CPU affinity); at most 8. 1 draws
// on the caller's thread only.
int renderThreads();
void setRenderThreads(int threads);

}  // namespace saltlab
