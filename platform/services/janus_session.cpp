#include "platform/services/janus_session.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "platform/diagnostics.h"

namespace saltlab::media {

namespace {

double nowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Past this the socket itself gives up (and we connect again): a backstop
// for memory. Messages between kMaxServerMessage and it are read and ignored.
constexpr quint64 kSocketMessageLimit = 1 << 20;
// What may wait to be sent (the socket answers the server's pings itself):
// a server that does not read this much is not there.
constexpr qint64 kSendQueueBytes = 1 << 20;
// What we may write in a second: far above what the signalling needs, so
// more is the socket answering a flood of pings, and the server is dropped.
constexpr qint64 kWrittenBytesPerSecond = 1 << 20;

}  // namespace

double reconnectWaitMs(int failures, double first, double longest, double random01) {
  double wait = first * std::pow(2.0, std::clamp(failures, 1, 30) - 1);
  wait = std::min(wait, longest);
  return wait * (1 - 0.2 * std::clamp(random01, 0.0, 1.0));
}

struct ServerSession::State : std::enable_shared_from_this<State> {
  struct Pending {
    uint64_t handle = 0;
    Reply reply;
    double sentAt = 0;
    bool acknowledged = false;
  };
  struct Handle {
    std::function<void(const ServerMessage&)> events;
  };

  std::string url;
  SessionTiming timing;
  std::unique_ptr<QWebSocket> socket;
  QTimer keepalive, reconnect, watchdog;
  uint64_t session = 0;
  uint64_t nextTransaction = 1;
  int failures = 0;
  double openedAt = 0, upAt = 0;
  double writtenSince = 0;
  qint64 written = 0;
  bool stopping = false;
  std::map<std::string, Pending> pending;
  std::map<uint64_t, Handle> handles;
  std::function<void()> onUp, onDown;
  std::function<void(double)> onRetrying;

  // Appended, not "t" + ...: GCC 12 warns falsely (-Wrestrict) on a literal plus a temporary string.
  std::string transaction() { return std::string("t").append(std::to_string(nextTransaction++)); }

  void open() {
    socket = std::make_unique<QWebSocket>();
    socket->setMaxAllowedIncomingMessageSize(kSocketMessageLimit);
    socket->setMaxAllowedIncomingFrameSize(kSocketMessageLimit);
    std::weak_ptr<State> weak = weak_from_this();
    QWebSocket* s = socket.get();
    QObject::connect(s, &QWebSocket::connected, s, [weak] {
      if (auto self = weak.lock()) self->createSession();
    });
    QObject::connect(s, &QWebSocket::disconnected, s, [weak] {
      if (auto self = weak.lock()) self->lost("the connection closed");
    });
    QObject::connect(s, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), s, [weak, s](QAbstractSocket::SocketError) {
      if (auto self = weak.lock()) self->lost(s->errorString().toStdString());
    });
    QObject::connect(s, &QWebSocket::textMessageReceived, s, [weak](const QString& text) {
      if (auto self = weak.lock()) self->received(text.toStdString());
    });
    QObject::connect(s, &QWebSocket::bytesWritten, s, [weak](qint64 bytes) {
      if (auto self = weak.lock()) self->countWritten(bytes);
    });
    QObject::connect(s, &QWebSocket::binaryMessageReceived, s, [](const QByteArray& bytes) {
      diag("media: classroom server: ignored a binary message of " + std::to_string(bytes.size()) + " bytes");
    });
    QWebSocketHandshakeOptions options;
    options.setSubprotocols({"janus-protocol"});
    openedAt = nowMs();
    s->open(QUrl(QString::fromStdString(url)), options);
    // Each read may make the socket queue answers to pings: look at the
    // queue then, before it can grow (the watchdog looks too).
    if (auto* tcp = s->findChild<QAbstractSocket*>())
      QObject::connect(tcp, &QIODevice::readyRead, s, [weak] {
        if (auto self = weak.lock()) self->checkSendQueue();
      });
  }

  void countWritten(qint64 bytes) {
    const double now = nowMs();
    if (now - writtenSince >= 1000) {
      writtenSince = now;
      written = 0;
    }
    written += bytes;
    if (written > kWrittenBytesPerSecond) lost("the server sends pings faster than they may be answered");
  }

  bool checkSendQueue() {
    if (!socket || socket->bytesToWrite() <= kSendQueueBytes) return true;
    lost("the server does not read what is sent to it");
    return false;
  }

  void createSession() {
    std::string t = transaction();
    pending[t] = {.reply = [this](const ServerMessage& m) {
                    if (m.type != ServerMessage::Type::Success || m.dataId == 0)
                      return lost("the server refused a session: " + m.reason);
                    session = m.dataId;
                    upAt = nowMs();
                    keepalive.start(timing.keepaliveMs);
                    diag("media: classroom server: session up");
                    if (onUp) onUp();
                  },
                  .sentAt = nowMs()};
    socket->sendTextMessage(QString::fromStdString(media::createSession(t)));
  }

  // Gives up the socket and what belonged to its session; connects again later.
  void lost(const std::string& why) {
    if (!socket) return;
    bool wasUp = session != 0;
    diag("media: classroom server lost: " + why);
    QWebSocket* s = socket.release();
    s->disconnect();  // no more of its signals
    s->abort();
    s->deleteLater();
    session = 0;
    pending.clear();
    handles.clear();
    keepalive.stop();
    // Only a session that lasted shows the server is back; one that is
    // granted and dropped at once must not bring a storm of reconnections.
    if (wasUp && nowMs() - upAt >= timing.lastedMs) failures = 0;
    ++failures;
    if (!stopping) {
      double wait = reconnectWaitMs(failures, timing.reconnectFirstMs, timing.reconnectLongestMs,
                                    QRandomGenerator::global()->generateDouble());
      reconnect.start(int(wait));
      if (onRetrying) onRetrying(wait);
    }
    if (wasUp && onDown) onDown();
  }

  void received(const std::string& text) {
    std::string why;
    auto m = parseServerMessage(text, &why);
    if (!m) {
      diag("media: classroom server: ignored a message: " + why);
      return;
    }
    if (m->session && session && m->session != session) {
      diag("media: classroom server: ignored a message of another session");
      return;
    }
    if (m->type == ServerMessage::Type::Timeout) return lost("the server ended the session");
    auto p = m->transaction.empty() ? pending.end() : pending.find(m->transaction);
    if (p != pending.end()) {
      if (m->type == ServerMessage::Type::Ack) {
        p->second.acknowledged = true;
        if (!p->second.reply) pending.erase(p);
        return;
      }
      Reply reply = std::move(p->second.reply);
      pending.erase(p);
      if (reply) reply(*m);
      return;
    }
    if (m->type == ServerMessage::Type::Ack) return;  // of a keepalive or trickle we no longer wait for
    auto h = m->sender ? handles.find(m->sender) : handles.end();
    if (h == handles.end()) {
      diag("media: classroom server: ignored an unexpected message (" + text.substr(0, 80) + ")");
      return;
    }
    auto events = h->second.events;  // the handler may detach
    if (m->type == ServerMessage::Type::Detached) handles.erase(h);
    if (events) events(*m);
  }

  void send(uint64_t handle, const Build& build, Reply reply = {}) {
    if (!socket || !session) return;
    std::string t = transaction();
    pending[t] = {.handle = handle, .reply = std::move(reply), .sentAt = nowMs()};
    socket->sendTextMessage(QString::fromStdString(build(session, t)));
  }

  // A request unanswered for too long, or acknowledged and then left
  // waiting for three times that: the server is not there any more.
  void checkAnswers() {
    double now = nowMs();
    if (!checkSendQueue()) return;
    if (socket && socket->state() != QAbstractSocket::ConnectedState && now - openedAt > timing.answerTimeoutMs)
      return lost("no answer to the connection for " + std::to_string(timing.answerTimeoutMs / 1000) + " s");
    for (auto& [t, p] : pending) {
      double limit = timing.answerTimeoutMs * (p.acknowledged ? 3 : 1);
      if (now - p.sentAt > limit) return lost("no answer to a request for " + std::to_string(int(limit / 1000)) + " s");
    }
  }
};

ServerSession::ServerSession(std::string url, SessionTiming timing) : state_(std::make_shared<State>()) {
  state_->url = std::move(url);
  state_->timing = timing;
  State* s = state_.get();
  s->reconnect.setSingleShot(true);
  QObject::connect(&s->reconnect, &QTimer::timeout, [s] { s->open(); });
  QObject::connect(&s->keepalive, &QTimer::timeout,
                   [s] { s->send(0, [](uint64_t session, const std::string& t) { return keepalive(session, t); }, {}); });
  QObject::connect(&s->watchdog, &QTimer::timeout, [s] { s->checkAnswers(); });
}

ServerSession::~ServerSession() {
  state_->stopping = true;
  state_->onUp = state_->onDown = nullptr;
  state_->onRetrying = nullptr;
  if (state_->socket) {
    state_->socket->disconnect();
    state_->socket->abort();
  }
}

void ServerSession::start() {
  state_->onUp = [this] {
    if (onUp) onUp();
  };
  state_->onDown = [this] {
    if (onDown) onDown();
  };
  state_->onRetrying = [this](double waitMs) {
    if (onRetrying) onRetrying(waitMs);
  };
  if (state_->socket || state_->reconnect.isActive()) return;
  state_->watchdog.start(1000);
  state_->open();
}

bool ServerSession::up() const { return state_->session != 0; }

void ServerSession::attach(std::function<void(uint64_t)> attached, std::function<void(const ServerMessage&)> events) {
  State* s = state_.get();
  s->send(0, [](uint64_t session, const std::string& t) { return attachVideoRoom(session, t); },
          [s, attached = std::move(attached), events = std::move(events)](const ServerMessage& m) {
            if (m.type != ServerMessage::Type::Success || m.dataId == 0)
              return s->lost("the server gave no handle on its video rooms: " + m.reason);
            s->handles[m.dataId] = {events};
            attached(m.dataId);
          });
}

void ServerSession::detach(uint64_t handle) {
  if (!state_->handles.erase(handle)) return;
  state_->send(handle, [handle](uint64_t session, const std::string& t) { return detachHandle(session, handle, t); });
}

void ServerSession::send(uint64_t handle, const Build& build, Reply reply) { state_->send(handle, build, std::move(reply)); }

}  // namespace saltlab::media
