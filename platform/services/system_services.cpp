// The system browser, the application's files and small event-loop helpers.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QThread>
#include <QUrl>

#include "platform/diagnostics.h"
#include "platform/services/real_services.h"
#include "platform/qt/window.h"

namespace saltlab {

// Must run before the web engine loads, as the engine reads the variable when it starts. The last
// argument 0 keeps a value already set. As root, makeWebViewPanel makes no panel while this
// variable is unset.
void prepareWebEngine() {
  // The engine's shared graphics context is made when the web view is first
  // asked for (shareGraphicsForWebEngine), not here: made with the
  // application object it costs every start a tenth of a second.
  // The engine refuses to start as root with its sandbox on; a normal user
  // keeps the sandbox.
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
}

namespace {
// The handler writes to end 0 and the notifier reads end 1. While end 0 is -1,
// quitOnTerminationSignals has not set up the pair yet.
int signalPipe[2] = {-1, -1};
// A signal can interrupt the program anywhere, even inside the allocator, so this only writes one
// byte, which is allowed in a handler; the quitting is left to the event loop.
void onTerminationSignal(int) {
  char c = 1;
  (void)!write(signalPipe[0], &c, 1);
}
}  // namespace

void quitOnTerminationSignals() {
  // A second call changes nothing, and without a socket pair the signals keep the action they had.
  if (signalPipe[0] >= 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  // The application object must exist by now: it owns the notifier.
  auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    // The byte has to be taken out, or the socket stays readable and the notifier fires again.
    char c;
    (void)!read(signalPipe[1], &c, 1);
    QCoreApplication::quit();
  });
  // The handlers go in last, when the pair they write to is ready.
  struct sigaction sa {};
  sa.sa_handler = onTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

// ---------------- system browser ----------------

bool SystemBrowser::allowed(const std::string& text) {
  if (text.size() > kLongest) return false;
  QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  // An address carrying a user name or password before its host is refused, whatever its scheme.
  if (!url.isValid() || !url.userInfo().isEmpty()) return false;
  QString scheme = url.scheme().toLower();
  if (scheme == "http" || scheme == "https") return !url.host().isEmpty();
  // A mailto address has no host; its recipient is in the path.
  if (scheme == "mailto") return !url.path().isEmpty();
  return false;
}

void SystemBrowser::open(const std::string& text) {
  if (!allowed(text)) {
    diag("browser: refused to open " + shownAddress(text));
    return;
  }
  const double now = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // The gap runs from the last address let through, so dropped requests do not lengthen the wait.
  // Only the first one dropped in a gap is logged.
  if (now - lastLaunchMs_ < kLaunchGapMs) {
    if (!droppedNoted_) diag("browser: opening at most one address a second; dropped " + shownAddress(text) + " and any more");
    droppedNoted_ = true;
    return;
  }
  // Set before the launch is tried, so a failed launch uses up the gap too.
  lastLaunchMs_ = now;
  droppedNoted_ = false;
  // Fully encoded, the address has no blanks or control characters; it is
  // handed over as one argument, never through a shell.
  QString url = QUrl(QString::fromStdString(text), QUrl::StrictMode).toString(QUrl::FullyEncoded);
  // True means only that xdg-open was started, not that a page appeared; the toolkit's way is
  // tried when it could not be started.
  if (QProcess::startDetached(QStringLiteral("xdg-open"), {url})) return;
  if (!QDesktopServices::openUrl(QUrl(url))) diag("browser: could not open " + shownAddress(url.toStdString()));
}

// ---------------- application files ----------------

std::string applicationDirectory() { return QCoreApplication::applicationDirPath().toStdString(); }

ApplicationFiles::ApplicationFiles() {
  QString dir = QCoreApplication::applicationDirPath();
  // In search order: an executable in /usr/bin looks in /usr/bin, then in /usr/share/saltlab.
  dirs_ = {dir.toStdString(), QDir(dir + "/../share/saltlab").absolutePath().toStdString()};
}

ApplicationFiles::ApplicationFiles(std::vector<std::string> searchDirs) : dirs_(std::move(searchDirs)) {}

ApplicationFiles::~ApplicationFiles() = default;

// The first folder holding the file wins. A name found nowhere still gives a path, in the first
// folder, so a result does not prove that the file exists.
std::string ApplicationFiles::resolve(const std::string& name) {
  for (auto& dir : dirs_) {
    QFileInfo info(QDir(QString::fromStdString(dir)), QString::fromStdString(name));
    if (info.isFile()) return info.absoluteFilePath().toStdString();
  }
  if (dirs_.empty()) return name;
  return QDir(QString::fromStdString(dirs_.front())).filePath(QString::fromStdString(name)).toStdString();
}

std::optional<std::string> ApplicationFiles::newTemporaryFile() { return copies_.make(); }

bool ApplicationFiles::copy(const std::string& from, const std::string& to) { return copies_.copy(from, to); }

std::string ApplicationFiles::urlOf(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
}

// ---------------- event loop ----------------

bool runEventsUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    // Asked once more at the deadline, since the last round of events may have met the condition.
    if (clock.elapsed() >= timeoutMs) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Objects given to deleteLater may otherwise wait for an outer event loop to get control back,
    // so they are deleted here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A short rest, so that waiting on an empty queue does not keep a processor busy.
    QThread::msleep(2);
  }
  return true;
}

StageWindowHandle::StageWindowHandle(Stage& stage, int width, int height)
    : window_(std::make_unique<StageWindow>(stage)) {
  window_->resize(width, height);
  window_->show();
}

StageWindowHandle::~StageWindowHandle() = default;

StageWindow& StageWindowHandle::window() { return *window_; }

void StageWindowHandle::resize(int width, int height) { window_->resize(width, height); }

BitmapSurface StageWindowHandle::presented() {
  // What changed is drawn and its paint delivered now, as the screen would
  // show it next.
  window_->renderNow();
  QCoreApplication::sendPostedEvents(window_.get(), QEvent::UpdateRequest);
  // The top-level window paints for the widgets inside it, so its own pending update must be
  // delivered as well.
  QCoreApplication::sendPostedEvents(window_->window(), QEvent::UpdateRequest);
  return window_->presented();
}
BitmapSurface StageWindowHandle::wholeRedraw() { return window_->wholeRedraw(); }
// Takes window coordinates and scales them to device pixels: at a ratio of 2, x = 10.5 reads
// column 21. The result is 0xRRGGBB without alpha; 0 means black, but also a point outside or no
// image to read.
uint32_t StageWindowHandle::shownPixel(double x, double y) {
  QBackingStore* store = window_->backingStore();
  auto* image = store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
  if (!image || image->isNull()) return 0;
  const double dpr = image->devicePixelRatio();
  const QPoint at(int(x * dpr), int(y * dpr));
  if (!image->rect().contains(at)) return 0;
  return image->pixel(at) & 0xFFFFFFu;
}

void StageWindowHandle::focus() {
  // Activated first, because a widget gets the keyboard only in the active window.
  window_->activateWindow();
  window_->setFocus();
}

}  // namespace saltlab
