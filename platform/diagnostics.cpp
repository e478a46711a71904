/*
 * Sends diagnostic text to the backend's log, and to a capture if one is set, as one escaped line
 * of bounded length. diag() passes the text through logLine(), which takes it apart piece by piece
 * with logged(). Apart from that path, LogGate thins out a stream of lines by folding repeats and
 * limiting each source, and shownAddress() cuts login and query from an address.
 */
#include "platform/diagnostics.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace saltlab {

namespace {
std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}

std::string hexEscape(const char* prefix, unsigned value, int digits) {
  static const char hex[] = "0123456789abcdef";
  std::string out = prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += hex[(value >> shift) & 0xF];
  return out;
}

// The character that starts at text[i], as the log writes it; `used` is how
// many bytes of `text` it takes.
std::string logged(const std::string& text, size_t i, size_t& used) {
  const auto c = static_cast<unsigned char>(text[i]);
  const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
  used = 1;
  switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\\': return "\\\\";
    default: break;
  }
  if (c < 0x20 || c == 0x7F) return hexEscape("\\x", c, 2);
  if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
    // A C1 control in UTF-8 (NEL among them breaks lines in some viewers).
    used = 2;
    // C2 85 stands for U+0085: in this range the second byte is the code point itself.
    return hexEscape("\\u", next, 4);
  }
  // A multi-byte character goes whole, so a cut never splits one; only
  // continuation bytes belong to it (a broken one must not swallow a newline).
  const size_t length = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  // E2 followed by a newline takes one byte here, and the newline is escaped on the next call.
  while (used < length && i + used < text.size() && (static_cast<unsigned char>(text[i + used]) & 0xC0) == 0x80)
    ++used;
  return text.substr(i, used);
}
}  // namespace

std::string logLine(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t used = 0;
    std::string piece = logged(text, i, used);
    // Whole pieces only, so an escape is never cut in half. The note about the full size comes on
    // top of kLogLineBytes.
    if (out.size() + piece.size() > kLogLineBytes) break;
    out += piece;
    i += used;
  }
  if (i < text.size()) out += " ... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string shownAddress(const std::string& address) {
  std::string out = address;
  const size_t scheme = out.find("://");
  if (scheme != std::string::npos) {
    const size_t host = scheme + 3;
    const size_t end = std::min(out.find_first_of("/?#", host), out.size());
    // The last @ before the path counts, so a password with an @ of its own goes whole: after the
    // scheme, me:pw@host/x?k=1 ends as host/x?...
    const size_t at = out.rfind('@', end == 0 ? 0 : end - 1);
    if (at != std::string::npos && at >= host && at < end) out.erase(host, at + 1 - host);
  }
  const size_t query = out.find_first_of("?#");
  if (query != std::string::npos) out = out.substr(0, query) + (out[query] == '?' ? "?..." : "");
  return out;
}

std::vector<std::string> LogGate::take(const std::string& source, const std::string& line, double nowMs) {
  std::vector<std::string> out;
  // Repeats fold before the budget is touched, so they cost no tokens. last_ is shared by all
  // sources, so a line from another one can end or join the run.
  if (line == last_ && !last_.empty()) {
    ++repeats_;
    if (nowMs - noteAt_ >= limits_.foldNoteMs) {
      out.push_back("... repeated " + std::to_string(repeats_) + " times");
      repeats_ = 0;
      noteAt_ = nowMs;
    }
    return out;
  }
  if (repeats_ > 0) out.push_back("... repeated " + std::to_string(repeats_) + " times");
  repeats_ = 0;
  last_ = line;
  noteAt_ = nowMs;
  Source& s = sources_[source];
  if (s.tokens < 0) s.tokens = limits_.burst;
  // At 2 a second, 500 ms add one token, up to the burst; time running backwards adds none.
  s.tokens = std::min<double>(limits_.burst, s.tokens + std::max(0.0, nowMs - s.at) / 1000 * limits_.perSecond);
  s.at = nowMs;
  if (s.tokens < 1) {
    ++s.left;
    return out;
  }
  s.tokens -= 1;
  if (s.left > 0) {
    out.push_back("... " + std::to_string(s.left) + " lines from " + source + " left out");
    s.left = 0;
  }
  out.push_back(line);
  return out;
}


void diag(const std::string& text) {
  const std::string line = logLine(text);
  backend().log(line);
  if (sink()) sink()(line);
}

// Captures nest: each passes its lines on to the sink it found. They must end in the reverse order
// of their start, as the destructor puts back the saved sink whatever is set by then.
DiagnosticCapture::DiagnosticCapture(std::function<void(const std::string&)> s) : previous_(sink()) {
  auto prev = previous_;
  sink() = [s = std::move(s), prev](const std::string& l) {
    s(l);
    if (prev) prev(l);
  };
}

DiagnosticCapture::~DiagnosticCapture() { sink() = previous_; }

}  // namespace saltlab
