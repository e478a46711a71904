// Availability by real HTTP requests: the system's network information says
// only whether routes exist, not whether the address answers.
//
// A probe speaks HTTP/1.1 on a socket of its own and reads no more than the
// status line and headers of each answer, at most kAnswerBytes of them: a
// server that sends without end (a body, header lines, a status line a
// byte at a time) costs a bounded buffer and a probe's deadline, never
// more. The toolkit's own HTTP client reads header lines without limit on
// a thread that cannot be stopped while they keep coming.
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "platform/diagnostics.h"
#include "platform/services/real_services.h"

namespace saltlab {
namespace {

// What one answer may bring, status line and headers together: more counts
// as no answer (a status line is all a probe needs; the body is never read).
constexpr qint64 kAnswerBytes = 64 * 1024;
// Redirects a probe follows before it gives up.
constexpr int kRedirects = 10;

bool webScheme(const QUrl& url) { return url.scheme() == "http" || url.scheme() == "https"; }

class HttpMonitor : public AvailabilityMonitor {
 public:
  HttpMonitor(const std::string& url, MonitorTiming timing)
      : url_(QUrl(QString::fromStdString(url))), timing_(timing) {
    pause_.setSingleShot(true);
    QObject::connect(&pause_, &QTimer::timeout, [this] { probe(); });
    // However slowly a server trickles its answer, a probe ends in time.
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, [this] { finish(false); });
  }

  ~HttpMonitor() override { drop(); }

  void start() override {
    if (running_) return;
    running_ = true;
    // The first probe goes out from the event loop, so no report ever
    // arrives inside start().
    pause_.start(0);
  }
  bool available() const override { return available_; }
  bool running() const override { return running_; }

 private:
  void probe() {
    deadline_.start(timing_.timeoutMs);
    redirects_ = 0;
    send(url_, QByteArrayLiteral("HEAD"));
  }

  // The connection in use, if any, closed at once and its signals gone.
  void drop() {
    if (!socket_) return;
    QTcpSocket* s = socket_;
    socket_ = nullptr;
    s->disconnect();
    s->abort();
    s->deleteLater();
  }

  void send(const QUrl& url, const QByteArray& verb) {
    drop();
    if (!url.isValid() || !webScheme(url) || url.host().isEmpty()) return finish(false);
    const bool tls = url.scheme() == "https";
    const int port = url.port(tls ? 443 : 80);
    QTcpSocket* s = tls ? new QSslSocket : new QTcpSocket;
    socket_ = s;
    answer_.clear();
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':')) host = "[" + host + "]";
    if (url.port() != -1) host += ":" + QByteArray::number(port);
    QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    if (path.isEmpty()) path = "/";
    if (url.hasQuery()) path += "?" + url.query(QUrl::FullyEncoded).toUtf8();
    const QByteArray request = verb + " " + path + " HTTP/1.1\r\nHost: " + host +
                               "\r\nUser-Agent: saltlab\r\nAccept: */*\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n";
    auto go = [s, request] { s->write(request); };
    if (tls) {
      auto* ssl = static_cast<QSslSocket*>(s);
      QObject::connect(ssl, &QSslSocket::encrypted, s, go);
      ssl->connectToHostEncrypted(url.host(), quint16(port));
    } else {
      QObject::connect(s, &QTcpSocket::connected, s, go);
      s->connectToHost(url.host(), quint16(port));
    }
    // Only what fits under the cap is ever read.
    s->setReadBufferSize(kAnswerBytes);
    QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, url, verb] { read(s, url, verb); });
    // Closed or failed before the headers were all there: no answer.
    QObject::connect(s, &QAbstractSocket::disconnected, s, [this, s] {
      if (s == socket_) finish(false);
    });
    QObject::connect(s, &QAbstractSocket::errorOccurred, s, [this, s](QAbstractSocket::SocketError) {
      if (s == socket_) finish(false);
    });
  }

  void read(QTcpSocket* s, const QUrl& url, const QByteArray& verb) {
    if (s != socket_) return;
    answer_ += s->read(kAnswerBytes + 1 - answer_.size());
    qsizetype end = answer_.indexOf("\r\n\r\n");
    if (end < 0) end = answer_.indexOf("\n\n");  // bare line ends, as some servers send
    if (end < 0) {
      if (answer_.size() > kAnswerBytes) finish(false);
      return;
    }
    const QList<QByteArray> lines = answer_.left(end).split('\n');
    const QList<QByteArray> status = lines.front().trimmed().split(' ');
    bool number = false;
    const int code = status.size() >= 2 && status[0].startsWith("HTTP/1.") ? status[1].toInt(&number) : 0;
    if (!number) return finish(false);
    if (code >= 300 && code < 400) {
      QByteArray location;
      for (const QByteArray& line : lines)
        if (line.toLower().startsWith("location:")) location = line.mid(9).trimmed();
      // Only on to http(s), never from https down to http, at most kRedirects times.
      const QUrl next = url.resolved(QUrl(QString::fromUtf8(location), QUrl::StrictMode));
      const bool lessSafe = url.scheme() == "https" && next.scheme() != "https";
      if (location.isEmpty() || !next.isValid() || !webScheme(next) || lessSafe || ++redirects_ > kRedirects)
        return finish(false);
      return send(next, verb);
    }
    // Some servers refuse HEAD; ask again with GET.
    if (code >= 400 && verb == "HEAD") return send(url, QByteArrayLiteral("GET"));
    finish(code >= 200 && code < 300);
  }

  void finish(bool answered) {
    drop();
    deadline_.stop();
    bool first = !reported_;
    bool changed = answered != available_;
    available_ = answered;
    reported_ = true;
    pause_.start(timing_.intervalMs);
    if ((first || changed) && onStatus) onStatus();
  }

  QUrl url_;
  MonitorTiming timing_;
  QTimer pause_, deadline_;
  QPointer<QTcpSocket> socket_;
  QByteArray answer_;
  int redirects_ = 0;
  bool running_ = false;
  bool available_ = false;
  bool reported_ = false;
};

}  // namespace

std::unique_ptr<AvailabilityMonitor> makeHttpMonitor(const std::string& url, MonitorTiming timing) {
  return std::make_unique<HttpMonitor>(url, timing);
}

}  // namespace saltlab
