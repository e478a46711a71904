// Availability by real HTTP requests: the system's network information says
// only whether routes exist, not whether the address answers.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "platform/diagnostics.h"
#include "platform/services/real_services.h"

namespace saltlab {
namespace {

// What one answer may bring, headers and body together: more counts as no
// answer (a status line is all a probe needs).
constexpr qint64 kAnswerBytes = 64 * 1024;
// Redirects a probe follows before it gives up.
constexpr int kRedirects = 10;

class HttpMonitor : public AvailabilityMonitor {
 public:
  HttpMonitor(const std::string& url, MonitorTiming timing)
      : url_(QUrl(QString::fromStdString(url))), timing_(timing) {
    pause_.setSingleShot(true);
    QObject::connect(&pause_, &QTimer::timeout, [this] { probe(); });
    // However slowly a server trickles its answer, a probe ends in time.
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, [this] { giveUp(); });
  }

  ~HttpMonitor() override {
    if (reply_) {
      reply_->disconnect();
      reply_->abort();
      reply_->deleteLater();
    }
  }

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
    send(QByteArrayLiteral("HEAD"));
  }

  // The probe in flight is dropped and counts as no answer.
  void giveUp() {
    if (reply_) {
      QNetworkReply* reply = reply_;
      reply_ = nullptr;
      reply->disconnect();
      reply->abort();
      reply->deleteLater();
    }
    finish(false);
  }

  static qint64 headerBytes(const QNetworkReply& reply) {
    qint64 n = 0;
    for (const auto& [name, value] : reply.rawHeaderPairs()) n += name.size() + value.size() + 4;
    return n;
  }

  void send(const QByteArray& verb) {
    QNetworkRequest request(url_);
    request.setTransferTimeout(timing_.timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("User-Agent", "saltlab");
    QNetworkReply* reply = verb == "HEAD" ? net_.head(request) : net_.get(request);
    reply_ = reply;
    // Nothing of the answer is kept: what arrives is counted and dropped, and
    // an answer past the cap ends the probe.
    reply->setReadBufferSize(kAnswerBytes);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, reply] {
      received_ += reply->skip(reply->bytesAvailable());
      if (received_ + headerBytes(*reply) > kAnswerBytes) giveUp();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply] {
      if (headerBytes(*reply) > kAnswerBytes) giveUp();
    });
    received_ = 0;
    if (verb == "GET") {
      // The status line is all we need; do not fetch the whole page.
      QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply] {
        int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status < 300) {
          reply->disconnect();
          reply->abort();
          reply->deleteLater();
          reply_ = nullptr;
          finish(true);
        }
      });
    }
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, verb] {
      reply->deleteLater();
      reply_ = nullptr;
      int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      if (status >= 400 && verb == "HEAD") {
        // Some servers refuse HEAD; ask again with GET.
        send(QByteArrayLiteral("GET"));
        return;
      }
      // The last status counts only when nothing failed on the way: a redirect
      // loop, a chain too long, a redirect to another scheme or to a server
      // that does not speak it all end with an error and a 3xx status.
      finish(reply->error() == QNetworkReply::NoError && status >= 200 && status < 400);
    });
  }

  void finish(bool answered) {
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
  QNetworkAccessManager net_;
  QTimer pause_, deadline_;
  qint64 received_ = 0;
  QPointer<QNetworkReply> reply_;
  bool running_ = false;
  bool available_ = false;
  bool reported_ = false;
};

}  // namespace

std::unique_ptr<AvailabilityMonitor> makeHttpMonitor(const std::string& url, MonitorTiming timing) {
  return std::make_unique<HttpMonitor>(url, timing);
}

}  // namespace saltlab
