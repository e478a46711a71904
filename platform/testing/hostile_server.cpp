/*
 * Two loopback servers that each accept and answer clients on one thread, misbehaving as their
 * mode says. The constructor opens the listening socket and starts the thread; the destructor
 * raises quit_, joins and closes. Waits on sockets are short polls, so the loops see quit_ soon
 * even when a client is silent or takes nothing. The counters are atomic because the owner reads
 * them while the thread runs.
 */
#include "platform/testing/hostile_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <cerrno>
#include <chrono>
#include <vector>

namespace saltlab {

namespace {

// Reads until the end of the request's headers (or the client stops).
std::string readRequest(int c, const std::atomic<bool>& quit) {
  std::string request;
  char buf[1024];
  while (!quit && request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    pollfd q{c, POLLIN, 0};
    // A timeout goes back to the loop condition, which is how a quiet client cannot hold up
    // shutdown.
    if (poll(&q, 1, 50) <= 0) continue;
    ssize_t n = read(c, buf, sizeof buf);
    if (n <= 0) break;
    request.append(buf, size_t(n));
  }
  return request;
}

// Builds the WebSocket handshake reply: the client's key, trimmed, is joined to the protocol's
// fixed GUID, hashed with SHA-1 and sent back in base64. A client checks this value before it
// takes the connection as upgraded. Without a key the result is empty, and handle() then drops the
// client.
std::string upgradeAnswer(const std::string& request) {
  const std::string field = "Sec-WebSocket-Key:";
  size_t at = request.find(field);
  if (at == std::string::npos) return {};
  at += field.size();
  size_t end = request.find("\r\n", at);
  QByteArray key = QByteArray::fromStdString(request.substr(at, end - at)).trimmed();
  QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Protocol: janus-protocol\r\nSec-WebSocket-Accept: " +
         accept.toStdString() + "\r\n\r\n";
}

// One unmasked frame from the server.
std::string frame(unsigned char opcode, const std::string& payload) {
  std::string out(1, char(0x80 | opcode));
  // Lengths below 126 fit in the second byte. Longer ones put 126 there and the length in two
  // bytes, high byte first: 300 becomes 126, 1, 44. Two bytes hold at most 65535.
  if (payload.size() < 126) {
    out += char(payload.size());
  } else {
    out += char(126);
    out += char(payload.size() >> 8);
    out += char(payload.size() & 0xFF);
  }
  return out + payload;
}

// The text of the client's first frame (masked, one frame, short).
std::string readTextFrame(int c, const std::atomic<bool>& quit) {
  std::string data;
  char buf[4096];
  while (!quit) {
    if (data.size() >= 2) {
      size_t length = size_t(data[1] & 0x7F), head = 2;
      if (length == 126 && data.size() >= 4) {
        length = (size_t(uint8_t(data[2])) << 8) | uint8_t(data[3]);
        head = 4;
      }
      if (length < 127 && data.size() >= head + 4 + length) {
        std::string text = data.substr(head + 4, length);
        // The four mask bytes sit just before the payload, and payload byte i is XORed with mask
        // byte i % 4, so byte 5 uses mask byte 1.
        for (size_t i = 0; i < text.size(); ++i) text[i] = char(text[i] ^ data[head + i % 4]);
        return text;
      }
    }
    pollfd q{c, POLLIN, 0};
    if (poll(&q, 1, 50) <= 0) continue;
    ssize_t n = read(c, buf, sizeof buf);
    if (n <= 0) break;
    data.append(buf, size_t(n));
  }
  return {};
}

// A listening socket on 127.0.0.1 at a free port; its port in `port`.
int listenOnLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port in the address is still 0, which lets the system choose a free one; getsockname then
  // reads back which it was. On failure `port` keeps its value and the constructors start no
  // thread.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

// Sends all of `bytes` unless the client goes or `quit`; false if it went.
bool sendAll(int c, const char* bytes, size_t size, const std::atomic<bool>& quit, std::atomic<size_t>& sent) {
  size_t at = 0;
  while (at < size && !quit) {
    pollfd q{c, POLLOUT, 0};
    if (poll(&q, 1, 20) <= 0) continue;
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the process. MSG_DONTWAIT takes what fits now, so a large chunk cannot block past
    // quit.
    ssize_t n = send(c, bytes + at, size - at, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EAGAIN) continue;
    if (n <= 0) return false;
    at += size_t(n);
    sent += size_t(n);
  }
  // This is also false when quit cut the sending short, so callers stop in both cases.
  return at == size;
}

}  // namespace

HostileHttpServer::HostileHttpServer(Mode mode, int headStatus, int getStatus, int backstopS)
    : mode_(mode), headStatus_(headStatus), getStatus_(getStatus), backstopS_(backstopS) {
  // The socket and port are set before the thread starts, because serve() and url() read them
  // there without a lock.
  fd_ = listenOnLoopback(port_);
  if (fd_ >= 0) thread_ = std::thread([this] { serve(); });
}

HostileHttpServer::~HostileHttpServer() {
  quit_ = true;
  // Join before closing: the thread still polls and accepts on fd_ until it ends.
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) close(fd_);
}

std::string HostileHttpServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void HostileHttpServer::serve() {
  while (!quit_) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    std::string request = readRequest(c, quit_);
    ++requests_;
    // Finding "HEAD " at position 0 is a starts-with test; any other request gets the GET status.
    // Clients are answered one after another, so a second one waits in the listen queue meanwhile.
    answer(c, request.rfind("HEAD ", 0) == 0 ? headStatus_ : getStatus_);
    close(c);
  }
}

void HostileHttpServer::answer(int c, int status) {
  const std::string start = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
  // The status passed in is not used in this mode; the reply is a 302 to the server's own address.
  if (mode_ == Mode::redirectLoop) {
    std::string reply = "HTTP/1.1 302 X\r\nLocation: " + url() + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    sendAll(c, reply.data(), reply.size(), quit_, sent_);
    return;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(backstopS_);
  if (mode_ == Mode::trickle) {
    for (size_t at = 0; !quit_ && std::chrono::steady_clock::now() < until; ++at) {
      // The index stops three from the end, at the X before the line break. For "HTTP/1.1 200 X"
      // and its CR LF, 16 bytes, that is index 13, so X repeats until the deadline.
      if (!sendAll(c, start.data() + std::min(at, start.size() - 3), 1, quit_, sent_)) return;  // never ends the line
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return;
  }
  // For endless headers only the status line goes out here. The blank line that would end the
  // headers never follows, just more X-Pad lines.
  const std::string first = mode_ == Mode::endlessBody ? start + "Content-Type: text/html\r\n\r\n" : start;
  if (!sendAll(c, first.data(), first.size(), quit_, sent_)) return;
  const std::string chunk = mode_ == Mode::endlessHeaders ? "X-Pad: " + std::string(1000, 'a') + "\r\n" : std::string(65536, 'a');
  while (!quit_ && std::chrono::steady_clock::now() < until)
    if (!sendAll(c, chunk.data(), chunk.size(), quit_, sent_)) return;
}

HostileSignalServer::HostileSignalServer(Mode mode) : mode_(mode) {
  fd_ = listenOnLoopback(port_);
  if (fd_ >= 0) thread_ = std::thread([this] { serve(); });
}

HostileSignalServer::~HostileSignalServer() {
  quit_ = true;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) close(fd_);
}

std::string HostileSignalServer::url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/"; }

void HostileSignalServer::serve() {
  std::vector<int> held;
  while (!quit_) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    ++connections_;
    if (mode_ == Mode::silent) {
      // The socket stays open until the server stops, since closing it would give the client an
      // end to its wait.
      held.push_back(c);
      continue;
    }
    handle(c);
    close(c);
  }
  for (int c : held) close(c);
}

void HostileSignalServer::handle(int c) {
  std::string answer = upgradeAnswer(readRequest(c, quit_));
  if (answer.empty() || send(c, answer.data(), answer.size(), MSG_NOSIGNAL) <= 0) return;
  if (mode_ == Mode::grantThenClose) {
    std::string create = readTextFrame(c, quit_);
    const std::string field = "\"transaction\":\"";
    size_t at = create.find(field);
    if (at == std::string::npos) return;
    at += field.size();
    // The client's transaction id is copied into the reply so that the client can match the two:
    // "transaction":"ab12" yields ab12.
    std::string t = create.substr(at, create.find('"', at) - at);
    std::string granted = frame(0x1, R"({"janus":"success","transaction":")" + t + R"(","data":{"id":1234}})");
    (void)!send(c, granted.data(), granted.size(), MSG_NOSIGNAL);
    sent_ += granted.size();
    return;
  }
  // Pings as fast as the client takes them; nothing it sends is read.
  std::string pings;
  // A control frame may carry at most 125 bytes, so this is the largest ping: 127 bytes with its
  // header. The buffer repeats it whole, 517 times, to fill large sends.
  const std::string one = frame(0x9, std::string(125, 'p'));
  while (pings.size() < 65536) pings += one;
  size_t at = 0;
  char drained[65536];
  while (!quit_) {
    if (mode_ == Mode::pingFloodReading)
      while (recv(c, drained, sizeof drained, MSG_DONTWAIT) > 0) {
      }
    pollfd q{c, POLLOUT, 0};
    if (poll(&q, 1, 20) <= 0) continue;
    ssize_t n = send(c, pings.data() + at, pings.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EAGAIN) continue;
    if (n <= 0) return;  // the client hung up
    sent_ += size_t(n);
    // A send may stop inside a frame, and the next must go on from that byte or the stream loses
    // its framing. As the frames are identical, the offset within one is enough: 1000 bytes sent
    // from 0 leave 1000 % 127 = 111.
    at = (at + size_t(n)) % one.size();
    // Reading, it keeps to a pace a client can answer (some MB a second).
    if (mode_ == Mode::pingFloodReading) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace saltlab
