/*
 * Runs a WebSocket server on loopback and hands each text message of a client to the caller's
 * answer function, sending the returned strings back in order. The constructor wires this through
 * Qt signals, so connections and replies happen only while the event loop runs. State holds the
 * server, the accepted sockets and their count.
 */
#include "platform/testing/scripted_server.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketServer>

namespace saltlab {

struct ScriptedSignalServer::State {
  QWebSocketServer server{"scripted", QWebSocketServer::NonSecureMode};
  std::vector<QWebSocket*> clients;
  int connections = 0;
};

ScriptedSignalServer::ScriptedSignalServer() : state_(std::make_unique<State>()) {
  State* s = state_.get();
  s->server.setSupportedSubprotocols({"janus-protocol"});
  s->server.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&s->server, &QWebSocketServer::newConnection, &s->server, [this, s] {
    while (QWebSocket* client = s->server.nextPendingConnection()) {
      ++s->connections;
      s->clients.push_back(client);
      // The answer function is looked up when a message arrives, so a test may set or replace it
      // after clients have connected.
      QObject::connect(client, &QWebSocket::textMessageReceived, client, [this, client](const QString& text) {
        if (!answer) return;
        for (const std::string& reply : answer(text.toStdString())) {
          // "binary:12" gives "12" after its seven-character prefix, so twelve bytes of 'b' are
          // sent.
          if (reply.rfind("binary:", 0) == 0) client->sendBinaryMessage(QByteArray(std::stoi(reply.substr(7)), 'b'));
          else client->sendTextMessage(QString::fromStdString(reply));
        }
      });
    }
  });
}

ScriptedSignalServer::~ScriptedSignalServer() {
  for (QWebSocket* c : state_->clients) {
    // Handlers go first: the message handler holds a pointer to this object, and aborting a socket
    // can emit signals.
    c->disconnect();
    c->abort();
    c->deleteLater();
  }
}

std::string ScriptedSignalServer::url() const {
  return "ws://127.0.0.1:" + std::to_string(state_->server.serverPort()) + "/";
}

int ScriptedSignalServer::connections() const { return state_->connections; }

void ScriptedSignalServer::closeClients() {
  for (QWebSocket* c : state_->clients) c->close();
}

std::string transactionOf(const std::string& message) {
  // Text that is no JSON object, or a transaction that is no string, ends as "".
  QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(message)).object();
  return o.value("transaction").toString().toStdString();
}

}  // namespace saltlab
