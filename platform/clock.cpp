/*
 * Keeps a simulated time in milliseconds that moves only in advanceTo(), one event at a time: the
 * earliest due timer or the next frame, until nothing more is due by the target. Frame slots and
 * timers register in two maps of plain pointers under fresh ids; a dying slot or timer takes its
 * entry out, and a dying clock zeroes their ids. A timer repeats by scheduling itself anew on each
 * tick.
 */
#include "platform/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/diagnostics.h"

namespace saltlab {

namespace {
bool usableFrameRate(double fps) { return fps > 0 && fps <= Clock::kFastestFrameRate; }

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}
}  // namespace

Clock::Clock(double framesPerSecond) : fps_(24) {
  if (usableFrameRate(framesPerSecond))
    fps_ = framesPerSecond;
  else
    diag("clock: cannot run at " + number(framesPerSecond) + " frames a second; running at 24");
  // Read after fps_ has settled, since the interval comes from it: at 24 a second the first frame
  // is due at about 41.7 ms.
  nextFrame_ = frameInterval();
}

Clock::~Clock() {
  for (auto& [id, h] : frameHandlers_) h->id_ = 0;
  for (auto& [id, e] : timers_) {
    e.timer->running_ = false;
    e.timer->id_ = 0;
  }
}

void Clock::setFrameRate(double fps) {
  if (!usableFrameRate(fps)) {
    diag("clock: cannot run at " + number(fps) + " frames a second; the rate stays");
    return;
  }
  fps_ = fps;
  // The wait starts again from now: at 25 frames a second with the clock at 30 ms, a change to 50
  // makes the next frame due at 50 ms, not 40.
  nextFrame_ = now_ + frameInterval();
}

size_t Clock::runningTimers() const { return timers_.size(); }

void Clock::schedule(Timer& t, double delay) {
  t.id_ = nextId_++;
  TimerEntry e{&t, now_ + delay, nextOrder_++};
  if (held_ && t.waits_) {
    e.due = std::numeric_limits<double>::infinity();
    e.left = delay;
  }
  timers_[t.id_] = e;
}

void Clock::holdWaitingTimers(bool hold) {
  // A second hold would work out what is left from an infinite due time and lose the real
  // remainder.
  if (hold == held_) return;
  held_ = hold;
  for (auto& [id, e] : timers_) {
    if (!e.timer->waits_) continue;
    if (hold) {
      e.left = std::max(0.0, e.due - now_);
      e.due = std::numeric_limits<double>::infinity();
    } else {
      // A timer due at 500 and held at 300 keeps 200, so freeing it at 1000 makes it due at 1200.
      e.due = now_ + e.left;
    }
  }
}

double Clock::nextEventTime() const {
  double t = nextFrame_;
  for (auto& [id, e] : timers_) t = std::min(t, e.due);
  return t;
}

double Clock::nextTimerTime() const {
  double t = std::numeric_limits<double>::infinity();
  for (auto& [id, e] : timers_) t = std::min(t, e.due);
  return t;
}

void Clock::deliverFrame() {
  ++frameCount_;
  // Snapshot the ids: handlers may start or stop any slot meanwhile.
  std::vector<uint64_t> ids;
  ids.reserve(frameHandlers_.size());
  for (auto& [id, h] : frameHandlers_) ids.push_back(id);
  for (uint64_t id : ids) {
    // A slot stopped and started again by an earlier handler has a new id, so it is not found here
    // and waits for the next frame.
    auto it = frameHandlers_.find(id);
    if (it == frameHandlers_.end()) continue;
    auto step = it->second->step_;  // the slot may be destroyed by its own step
    step();
  }
}

void Clock::advanceTo(double t) {
  // Frames are counted out one by one: a time past kLastTime (or no time at
  // all) would never be reached.
  if (!(t <= kLastTime)) {
    diag("clock: cannot advance to " + number(t) + " ms; time stays at " + number(now_));
    return;
  }
  if (t < now_) return;
  if (maxLateFrames_ > 0) {
    // At 40 ms a frame with a limit of 3, nextFrame_ at 40 and t at 1010 give 970 late; 24 whole
    // intervals are skipped and one frame comes at 1000.
    double late = t - nextFrame_;
    if (late > maxLateFrames_ * frameInterval())
      nextFrame_ += std::floor(late / frameInterval()) * frameInterval();
  }
  bool framed = false;
  for (;;) {
    // Earliest timer, ties broken by the order it was scheduled in.
    const TimerEntry* first = nullptr;
    uint64_t firstId = 0;
    for (auto& [id, e] : timers_) {
      if (!first || e.due < first->due || (e.due == first->due && e.order < first->order)) {
        first = &e;
        firstId = id;
      }
    }
    double timerDue = first ? first->due : std::numeric_limits<double>::infinity();
    double due = std::min(timerDue, nextFrame_);
    if (due > t) break;
    // Handlers see the event's own time, so a 100 ms timer started at 0 ticks at 100, 200 and 300
    // even in one advance to 350.
    now_ = due;
    if (nextFrame_ <= timerDue) {
      // Moved on before delivery, so that a rate set by a handler is not shifted by one more
      // interval.
      nextFrame_ += frameInterval();
      deliverFrame();
      framed = true;
    } else {
      Timer* timer = first->timer;
      timers_.erase(firstId);
      timer->id_ = 0;
      timer->fire();
    }
  }
  now_ = t;
  if (framed && afterFrame) afterFrame();
}

// ---- FrameHandler ----

FrameHandler::FrameHandler(Clock& clock, std::function<void()> step)
    : clock_(&clock), step_(std::move(step)) {}

FrameHandler::~FrameHandler() { stop(); }

void FrameHandler::start() {
  if (id_) return;
  id_ = clock_->nextId_++;
  clock_->frameHandlers_[id_] = this;
}

void FrameHandler::stop() {
  if (!id_) return;
  clock_->frameHandlers_.erase(id_);
  id_ = 0;
}

// ---- Timer ----

Timer::Timer(Clock& clock, double delay, int repeatCount)
    : clock_(&clock), delay_(delay), repeats_(repeatCount) {}

Timer::~Timer() {
  *alive_ = false;
  stop();
}

void Timer::start() {
  if (running_) return;
  // A delay too short to move time on would tick for ever at one instant.
  if (!(delay_ >= Clock::kShortestDelay && delay_ <= Clock::kLastTime) || repeats_ < 0) {
    diag("clock: cannot schedule a timer of " + number(delay_) + " ms with " + std::to_string(repeats_) +
         " repeats; not started");
    return;
  }
  running_ = true;
  clock_->schedule(*this, delay_);
}

void Timer::stop() {
  running_ = false;
  if (id_) {
    clock_->timers_.erase(id_);
    id_ = 0;
  }
}

void Timer::run(std::vector<Entry>& list) {
  // Copy: handlers may add or remove names, or destroy the timer.
  std::vector<Entry> snapshot = list;
  for (auto& e : snapshot) {
    // Compared by handler, not by name: one removed and added again under its name during this
    // delivery waits for the next.
    bool still = std::any_of(list.begin(), list.end(),
                             [&](const Entry& x) { return x.fn == e.fn; });
    if (still) (*e.fn)();
  }
}

void Timer::fire() {
  auto alive = alive_;
  ++count_;
  // Schedule the next tick before the handlers run, so a stop() in them holds.
  clock_->schedule(*this, delay_);
  run(tick_);
  // The shared flag outlives the timer and is tested first, as running_ may be gone with it.
  if (!*alive || !running_) return;
  if (repeats_ > 0 && count_ >= repeats_) {
    // Takes back the tick scheduled above: 2 repeats of 100 ms run at 100 and 200, and the one due
    // at 300 is erased. count_ stays, so a restart completes on its first tick.
    stop();
    run(complete_);
  }
}


// A name already present keeps its first handler; the new one is dropped.
void Timer::onTick(const std::string& name, Handler h) {
  for (auto& e : tick_)
    if (e.name == name) return;
  tick_.push_back({name, std::make_shared<Handler>(std::move(h))});
}

void Timer::onComplete(const std::string& name, Handler h) {
  for (auto& e : complete_)
    if (e.name == name) return;
  complete_.push_back({name, std::make_shared<Handler>(std::move(h))});
}

void Timer::removeTick(const std::string& name) {
  std::erase_if(tick_, [&](const Entry& e) { return e.name == name; });
}
void Timer::removeComplete(const std::string& name) {
  std::erase_if(complete_, [&](const Entry& e) { return e.name == name; });
}
bool Timer::hasTick(const std::string& name) const {
  return std::any_of(tick_.begin(), tick_.end(), [&](const Entry& e) { return e.name == name; });
}
bool Timer::hasComplete(const std::string& name) const {
  return std::any_of(complete_.begin(), complete_.end(),
                     [&](const Entry& e) { return e.name == name; });
}

}  // namespace saltlab
