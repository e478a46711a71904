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

class HttpMonitor : public AvailabilityMonitor {
 public:
  HttpMonitor(const std::string& url, MonitorTiming timing)
      : url_(QUrl(QString::fromStdString(url))), timing_(timing) {
    pause_.setSingleShot(true);
    QObject::connect(&pause_, &QTimer::timeout, [this] { probe(); });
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
  void probe() { send(QByteArrayLiteral("HEAD")); }

  void send(const QByteArray& verb) {
    QNetworkRequest request(url_);
    request.setTransferTimeout(timing_.timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("User-Agent", "saltlab");
    QNetworkReply* reply = verb == "HEAD" ? net_.head(request) : net_.get(request);
    reply_ = reply;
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
  QTimer pause_;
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
