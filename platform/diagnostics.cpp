#include "platform/diagnostics.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(saltlabLog, "saltlab", QtInfoMsg)

namespace saltlab {

namespace {
std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}
}  // namespace

void diag(const std::string& line) {
  qCInfo(saltlabLog).noquote() << QString::fromStdString(line);
  if (sink()) sink()(line);
}

DiagnosticCapture::DiagnosticCapture(std::function<void(const std::string&)> s) : previous_(sink()) {
  auto prev = previous_;
  sink() = [s = std::move(s), prev](const std::string& l) {
    s(l);
    if (prev) prev(l);
  };
}

DiagnosticCapture::~DiagnosticCapture() { sink() = previous_; }

}  // namespace saltlab
