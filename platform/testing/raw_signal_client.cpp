/*
 * Speaks Janus's JSON protocol over a Qt WebSocket, making asynchronous replies look like blocking
 * calls. The socket's handler stores each text message in State, while call() sends a request and
 * runs the event loop until a stored message carries its transaction. open() must succeed before
 * request(), as it obtains the session and handle ids that call() adds to later messages.
 */
#include "platform/testing/raw_signal_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>
#include <vector>

#include "platform/services/real_services.h"

namespace saltlab {

struct RawSignalClient::State {
  QWebSocket socket;
  std::vector<std::string> received;
  uint64_t session = 0, handle = 0;
  int next = 1;
};

RawSignalClient::RawSignalClient() : state_(std::make_unique<State>()) {
  QObject::connect(&state_->socket, &QWebSocket::textMessageReceived, &state_->socket,
                   [s = state_.get()](const QString& text) { s->received.push_back(text.toStdString()); });
}

// Handlers are disconnected first, so aborting the socket cannot call into a State that is going
// away.
RawSignalClient::~RawSignalClient() {
  state_->socket.disconnect();
  state_->socket.abort();
}

namespace {

// {"data":{"id":7}} gives 7; an empty, malformed or error reply gives 0, which open() takes as
// failure. The id passes through a double, exact up to 2^53.
uint64_t dataId(const std::string& reply) {
  QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(reply)).object();
  return uint64_t(o.value("data").toObject().value("id").toDouble());
}

}  // namespace

bool RawSignalClient::open(const std::string& url, int timeoutMs) {
  QWebSocketHandshakeOptions options;
  options.setSubprotocols({"janus-protocol"});
  state_->socket.open(QUrl(QString::fromStdString(url)), options);
  if (!runEventsUntil([this] { return state_->socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs))
    return false;
  state_->session = dataId(call("create", "", timeoutMs));
  if (!state_->session) return false;
  state_->handle = dataId(call("attach", R"("plugin":"janus.plugin.videoroom",)", timeoutMs));
  return state_->handle != 0;
}

std::string RawSignalClient::request(const std::string& body, int timeoutMs) {
  return call("message", R"("body":)" + body + ",", timeoutMs);
}

// `rest` must be empty or end in a comma. On a new client, open() uses transactions x1 and x2, so
// the first request is x3.
std::string RawSignalClient::call(const std::string& janus, const std::string& rest, int timeoutMs) {
  std::string t = std::string("x").append(std::to_string(state_->next++));
  std::string text = R"({"janus":")" + janus + R"(",)" + rest + R"("transaction":")" + t + "\"";
  if (state_->session) text += R"(,"session_id":)" + std::to_string(state_->session);
  if (state_->handle) text += R"(,"handle_id":)" + std::to_string(state_->handle);
  text += "}";
  state_->socket.sendTextMessage(QString::fromStdString(text));
  std::string answer;
  runEventsUntil(
      [&] {
        for (auto& m : state_->received) {
          QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(m)).object();
          if (o.value("transaction").toString().toStdString() == t && o.value("janus").toString() != "ack") {
            answer = m;
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return answer;
}

}  // namespace saltlab
