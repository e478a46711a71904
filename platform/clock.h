// Time: one clock per runtime delivers frame ticks and timer events in time
// order. The window drives it from real time; tests drive it by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace saltlab {

class FrameHandler;
class Timer;

// What the clock can schedule: times from 0 to kLastTime ms, frame rates
// above 0 up to kFastestFrameRate, timers of at least kShortestDelay ms and
// a repeat count of 0 or more. Anything else (NaN, infinities, a 0 ms timer
// that would tick for ever at one instant) is refused with a diagnostic and
// changes nothing.
class Clock {
 public:
  static constexpr double kLastTime = 4503599627370496.0;  // 2^52 ms, where 1 ms still counts
  static constexpr double kFastestFrameRate = 1000;
  static constexpr double kShortestDelay = 1;

  // An unusable rate gives the default of 24 frames a second.
  explicit Clock(double framesPerSecond = 24);
  ~Clock();
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  double now() const { return now_; }
  double frameRate() const { return fps_; }
  double frameInterval() const { return 1000.0 / fps_; }
  void setFrameRate(double fps);

  // Delivers, in time order, every frame tick and timer event due up to and
  // including `ms` milliseconds from now, then sets now() to that time. A
  // time in the past changes nothing.
  void advance(double ms) { advanceTo(now_ + ms); }
  void advanceTo(double t);
  // Frame ticks delivered so far.
  uint64_t frames() const { return frameCount_; }

  // For a real-time driver: frames more than this many intervals late are
  // dropped instead of being delivered in a burst. 0 delivers every frame.
  void setMaxLateFrames(int n) { maxLateFrames_ = n; }
  double nextEventTime() const;
  // The earliest timer event, infinite when none is due (held ones are not):
  // a driver that draws only while frames are subscribed sleeps until then.
  double nextTimerTime() const;

  // Called once after each batch of frame ticks within advanceTo (the window
  // repaints there).
  std::function<void()> afterFrame;

  size_t frameSubscribers() const { return frameHandlers_.size(); }
  size_t runningTimers() const;

  // Holds (true) or frees (false) every timer that waits for the pupil (see
  // Timer::setWaitsForPupil). A held timer counts no time: it keeps what was
  // left of its delay, a start() meanwhile keeps the whole delay, and it
  // counts on from there once freed. Other timers and the frame ticks go on.
  void holdWaitingTimers(bool hold);
  bool waitingTimersHeld() const { return held_; }

 private:
  friend class FrameHandler;
  friend class Timer;
  struct TimerEntry {
    Timer* timer;
    double due;  // infinite while held
    uint64_t order;
    double left = 0;  // while held: what was left of the delay
  };
  void deliverFrame();
  void schedule(Timer& t, double delay);

  double fps_;
  double now_ = 0;
  double nextFrame_;
  uint64_t frameCount_ = 0;
  int maxLateFrames_ = 0;
  bool held_ = false;
  uint64_t nextId_ = 1;
  uint64_t nextOrder_ = 1;
  std::map<uint64_t, FrameHandler*> frameHandlers_;  // by subscription order
  std::map<uint64_t, TimerEntry> timers_;            // by id
};

// A frame-tick subscription slot. start() subscribes (a second start() changes
// nothing), stop() unsubscribes; destroying the slot unsubscribes too. Handlers
// may start and stop any slot, themselves included, while a tick is delivered:
// a slot started during a tick first runs on the next one, a slot stopped
// during a tick does not run later in it.
class FrameHandler {
 public:
  FrameHandler(Clock& clock, std::function<void()> step);
  ~FrameHandler();
  FrameHandler(const FrameHandler&) = delete;
  FrameHandler& operator=(const FrameHandler&) = delete;

  void start();
  void stop();
  bool running() const { return id_ != 0; }

 private:
  friend class Clock;
  Clock* clock_;
  std::function<void()> step_;
  uint64_t id_ = 0;
};

// A repeating timer of `delay` ms and `repeatCount` repeats (0 repeats for
// ever). Each tick runs the tick handlers; the tick that reaches the repeat
// count is followed by the completion handlers, and the timer stops. It is
// never reset: start() on a running timer changes nothing, and start() on a
// completed one gives one more tick and its completion one delay later.
// Handlers are named, so adding a name twice keeps one, and removing a name
// ends it even during the delivery under way. start() refuses a delay or a
// repeat count the clock cannot schedule (see Clock): the timer stays stopped.
class Timer {
 public:
  using Handler = std::function<void()>;
  Timer(Clock& clock, double delay, int repeatCount);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void start();
  void stop();
  bool running() const { return running_; }
  int currentCount() const { return count_; }
  int repeatCount() const { return repeats_; }
  double delay() const { return delay_; }

  void onTick(const std::string& name, Handler h);
  void onComplete(const std::string& name, Handler h);
  void removeTick(const std::string& name);
  void removeComplete(const std::string& name);
  bool hasTick(const std::string& name) const;
  bool hasComplete(const std::string& name) const;

  // A timed step that a pupil must be able to finish at their own pace: the
  // clock holds this timer while a pupil works at a slower way in (see
  // Clock::holdWaitingTimers).
  void setWaitsForPupil(bool waits) { waits_ = waits; }
  bool waitsForPupil() const { return waits_; }

 private:
  friend class Clock;
  struct Entry {
    std::string name;
    std::shared_ptr<Handler> fn;
  };
  void fire();
  static void run(std::vector<Entry>& list);

  Clock* clock_;
  double delay_;
  int repeats_;
  int count_ = 0;
  bool running_ = false;
  bool waits_ = false;
  uint64_t id_ = 0;
  std::vector<Entry> tick_, complete_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace saltlab
