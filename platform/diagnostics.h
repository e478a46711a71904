// The diagnostic log: developer-facing lines on standard error, never shown
// to the student.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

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
