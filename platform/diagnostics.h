// The diagnostic log: developer-facing lines on standard error, never shown
// to the student.
#pragma once

#include <functional>
#include <string>

namespace saltlab {

void diag(const std::string& line);

// While alive, every diagnostic line also goes to `sink` (tests read it).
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
