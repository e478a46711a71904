// Every line the toolkit or we write to standard error goes through one
// gate: escaped and cut as our own log is, repeats folded, each source
// rate-limited (diagnostics.h).
#include <QtGlobal>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/diagnostics.h"

namespace saltlab {

namespace {

void writeLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
  static std::mutex mutex;
  static LogGate gate;
  const char* category = context.category && std::strcmp(context.category, "default") != 0 ? context.category : nullptr;
  const std::string text = logLine(message.toStdString());
  // Our own lines by what they are about ("media", "files"), the
  // toolkit's by their category.
  std::string source = category ? category : "qt";
  if (category && std::strcmp(category, "saltlab") == 0)
    source.append("/").append(text, 0, std::min<size_t>(text.find(':'), 32));
  const std::string line = category ? std::string(category) + ": " + text : text;
  const double now = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::lock_guard<std::mutex> hold(mutex);
  for (const std::string& l : gate.take(source, line, now)) std::fprintf(stderr, "%s\n", l.c_str());
  std::fflush(stderr);
}

}  // namespace

void installLogHandler() { qInstallMessageHandler(writeLog); }

}  // namespace saltlab
