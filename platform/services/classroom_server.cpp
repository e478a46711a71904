// Which transport the classroom uses, from the server address the build and
// the command line give.
#include <QFile>
#include <QHostAddress>
#include <QList>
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
  // A command line value wins even when it is empty, so an empty one switches off the server the
  // build names.
  const std::string& given = commandLine ? *commandLine : buildServer;
  TransportChoice choice;
  if (given.empty()) return choice;
  // Fills in the reason and returns the choice as it stands. Transport and address are set only
  // after the last check, so a refused choice still has its default transport.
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

TurnChoice classroomTurn(const std::string& buildTurn, const std::optional<std::string>& commandLine,
                         const std::string& credentialsFile) {
  const std::string& given = commandLine ? *commandLine : buildTurn;
  TurnChoice choice;
  if (given.empty()) return choice;
  // As above, a refusal leaves the server and its shown form unset.
  auto refuse = [&](const std::string& why) {
    choice.refusal = "TURN server " + given + " refused: " + why + "; the classroom's media go without a relay";
    return choice;
  };
  // turns:HOST:PORT, as ICE servers are written (no "//", no user).
  QString text = QString::fromStdString(given);
  qsizetype colon = text.indexOf(':');
  QString scheme = text.left(colon);
  QUrl url(scheme + "://" + text.mid(colon + 1), QUrl::StrictMode);
  // A text that already had "//" is refused here, as is a missing port, which QUrl reports as -1.
  if (colon <= 0 || text.mid(colon + 1).startsWith("/") || !url.isValid() || url.host().isEmpty() || url.port() <= 0 ||
      !url.path().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
    return refuse("not of the form turns:HOST:PORT");
  if (scheme == "turn" && !loopbackHost(url.host()))
    return refuse("turn: is unencrypted and taken only for this machine's loopback; use turns:");
  if (scheme != "turn" && scheme != "turns") return refuse("not of the form turns:HOST:PORT");

  QFile file(QString::fromStdString(credentialsFile));
  if (!file.open(QIODevice::ReadOnly)) return refuse("its credentials file " + credentialsFile + " cannot be read");
  // Both lines must lie within the first 1024 bytes; whatever follows them is ignored. Trimming
  // also drops the carriage return of a file with Windows line ends.
  QList<QByteArray> lines = file.read(1024).split('\n');
  QString user = lines.size() > 0 ? QString::fromUtf8(lines[0]).trimmed() : QString();
  QString password = lines.size() > 1 ? QString::fromUtf8(lines[1]).trimmed() : QString();
  if (user.isEmpty() || password.isEmpty() || user.size() > 256 || password.size() > 256)
    return refuse("its credentials file " + credentialsFile + " needs the user name on its first line and the password on its second");
  // Every character but the unreserved ones escaped, so no ':' or '@' of
  // theirs can be read as the address's own.
  choice.server = scheme.toStdString() + "://" + QUrl::toPercentEncoding(user).toStdString() + ":" +
                  QUrl::toPercentEncoding(password).toStdString() + "@" +
                  url.toString(QUrl::RemoveScheme | QUrl::RemoveUserInfo | QUrl::FullyEncoded).mid(2).toStdString();
  // The form for display, built from scheme, host and port alone so that the user name and
  // password stay out of it.
  choice.shown = scheme.toStdString() + ":" + url.host().toStdString() + ":" + std::to_string(url.port());
  return choice;
}

}  // namespace saltlab
