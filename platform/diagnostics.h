// The diagnostic log: developer-facing lines on standard error, never shown
// to the student.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace saltlab {

// Writes one line. What a line carries often comes from outside (an address,
// a page's location), so every line is made safe first (logLine below).
void diag(const std::string& line);

// The longest line the log takes, in bytes, before the note on what was cut.
inline constexpr size_t kLogLineBytes = 512;

// `text` as one log line: control characters (C0, DEL and C1, newlines
// included) written as escapes (\n, \r, \t, \\, \xNN, \u00NN) so nothing can
// start a line of its own; text longer than kLogLineBytes cut at a character
// boundary and ended with " ... (N bytes)", N the length of the whole.
std::string logLine(const std::string& text);

// An address as the log shows it: without a user name or password and
// without its query and fragment (where passcodes and tokens travel); a
// query left out is marked "?...". Works on any text, valid address or not.
std::string shownAddress(const std::string& address);

// What reaches standard error: a line that repeats the one before is
// folded into "... repeated N times" (written when another line comes, or
// while it goes on, at most every `foldNoteMs`), and each source may write
// `burst` lines at once and `perSecond` after that; what it writes beyond
// is left out and counted in a note before its next line.
class LogGate {
 public:
  struct Limits {
    int burst = 50;
    double perSecond = 10;
    double foldNoteMs = 10000;
  };
  LogGate() : LogGate(Limits{}) {}
  explicit LogGate(Limits limits) : limits_(limits) {}
  // The lines to write now for `line` from `source` at `nowMs` (any
  // steady clock).
  std::vector<std::string> take(const std::string& source, const std::string& line, double nowMs);

 private:
  struct Source {
    double tokens = -1;  // -1: not seen yet (a full burst)
    double at = 0;
    long left = 0;
  };
  Limits limits_;
  std::string last_;
  long repeats_ = 0;
  double noteAt_ = 0;
  std::map<std::string, Source> sources_;
};

// From here on every message of the process's log (ours and the
// toolkit's) goes to standard error as logLine writes it, through one
// LogGate. Call before the toolkit starts.
void installLogHandler();

// While alive, every diagnostic line also goes to `sink` (tests read it), as
// it was written to the log.
class DiagnosticCapture {
 public:
  explicit DiagnosticCapture(std::function<void(const std::string&)> sink);
  ~DiagnosticCapture();
  DiagnosticCapture(const DiagnosticCapture&) = delete;
  DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;

 private:
  std::function<void(const std::string&)> previous_;
};

}  // namespace saltlab
