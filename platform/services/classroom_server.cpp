// Which transport the classroom uses, from the server address the build and
// the command line give.
#include <QHostAddress>
#include <QUrl>

#include "platform/diagnostics.h"
#include "platform/services/real_services.h"

namespace saltlab {

namespace {

bool loopbackHost(const QString& host) {
  if (host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

}  // namespace

TransportChoice classroomTransport(const std::string& buildServer, const std::optional<std::string>& commandLine) {
  const std::string& given = commandLine ? *commandLine : buildServer;
  TransportChoice choice;
  if (given.empty()) return choice;
  auto refuse = [&](const std::string& why) {
    choice.refusal = "classroom server " + shownAddress(given) + " refused: " + why + "; the classroom stays serverless";
    return choice;
  };
  QUrl url(QString::fromStdString(given), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return refuse("not a valid address");
  if (!url.userInfo().isEmpty()) return refuse("it must not carry a user name or password");
  QString scheme = url.scheme();
  if (scheme == "ws" && !loopbackHost(url.host()))
    return refuse("ws:// is unencrypted and taken only for this machine's loopback; use wss://");
  if (scheme != "ws" && scheme != "wss") return refuse("it must be a wss:// address");
  choice.transport = MediaSettings::Transport::Server;
  choice.serverUrl = url.toString(QUrl::FullyEncoded).toStdString();
  return choice;
}

}  // namespace saltlab
