// Making a web panel: the web view library is loaded on the first request,
// from beside the executable (a build tree: also its parent folder) or from
// ../lib/saltlab/modules (the installed layout).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLibraryInfo>
#include <QOpenGLContext>
#include <QPointer>
#include <algorithm>
#include <unistd.h>

#include "platform/diagnostics.h"
#include "platform/qt/window.h"
#include "platform/services/real_services.h"
#include "platform/webview/web_view.h"

// The toolkit's context that every graphics context it makes shares with
// (exported beside its application object, declared in no public header).
QOpenGLContext* qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace saltlab {

namespace {

// What the application object would have made at start with
// Qt::AA_ShareOpenGLContexts, made here instead, once, before the web
// engine loads (it reads both when it starts): a start that never shows a
// web page never loads the graphics driver.
void shareGraphicsForWebEngine() {
  static const bool done = [] {
    // Read by the engine's views whenever they change windows; the toolkit
    // warns that it is late, which it is not for what reads it: that one
    // line is kept out of the log.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous);
    if (!qt_gl_global_share_context()) {
      auto* context = new QOpenGLContext(qApp);
      context->setFormat(QSurfaceFormat::defaultFormat());
      context->create();
      qt_gl_set_global_share_context(context);
    }
    return true;
  }();
  (void)done;
}

MakeWebView loadWebView() {
  static MakeWebView make = [] () -> MakeWebView {
    shareGraphicsForWebEngine();
    QString dir = QCoreApplication::applicationDirPath();
    for (QString folder : {dir, dir + "/..", dir + "/../lib/saltlab/modules"}) {
      QLibrary lib(QDir(folder).filePath(QString("lib") + kWebViewLibrary));
      if (!lib.load()) continue;
      if (auto f = reinterpret_cast<MakeWebView>(lib.resolve(kMakeWebViewSymbol))) return f;
      diag("web panel: " + lib.fileName().toStdString() + " has no entry point");
    }
    diag("web panel: the web view library was not found");
    return nullptr;
  }();
  return make;
}

WebViewPanel* asWebView(WebPanel& panel) { return dynamic_cast<WebViewPanel*>(&panel); }

// The engine ends the whole process, with no way to catch it, when it cannot
// find its resources or its helper process. So look for both first, the way
// it does: only where its environment variable points when that is set,
// else in the toolkit's data folder (and its resources folder) or its
// programs folder, and next to our binary. Empty when both are there.
std::string webEngineMissing() {
  const QString appDir = QCoreApplication::applicationDirPath();
  const QString dataDir = QLibraryInfo::path(QLibraryInfo::DataPath);
  const QString resourcesFromEnv = qEnvironmentVariable("QTWEBENGINE_RESOURCES_PATH");
  const QStringList resourceDirs = !resourcesFromEnv.isEmpty() ? QStringList{resourcesFromEnv}
                                                               : QStringList{dataDir + "/resources", dataDir, appDir};
  const bool haveResources = std::any_of(resourceDirs.begin(), resourceDirs.end(), [](const QString& dir) {
    return QFileInfo(dir + "/qtwebengine_resources.pak").isFile();
  });
  if (!haveResources) return "no resources in " + resourceDirs.join(", ").toStdString();

  const QString processFromEnv = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
  const QString processName = QStringLiteral("/QtWebEngineProcess");
  const QStringList processes =
      !processFromEnv.isEmpty()
          ? QStringList{processFromEnv}
          : QStringList{QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + processName, appDir + processName};
  const bool haveProcess = std::any_of(processes.begin(), processes.end(), [](const QString& path) {
    QFileInfo info(path);
    return info.isFile() && info.isExecutable();
  });
  if (!haveProcess) return "no helper process at " + processes.join(", ").toStdString();
  return {};
}

}  // namespace

std::unique_ptr<WebPanel> makeWebViewPanel(StageWindow& host) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    diag("web panel: the web engine needs a widget application; going on without the panel");
    return nullptr;
  }
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
    diag("web panel: running as root without the engine's sandbox switched off; going on without the panel");
    return nullptr;
  }
  if (std::string missing = webEngineMissing(); !missing.empty()) {
    diag("web panel: the web engine cannot start (" + missing + "); going on without the panel");
    return nullptr;
  }
  MakeWebView make = loadWebView();
  if (!make) return nullptr;
  WebViewHost h;
  h.window = &host;
  h.stageToWidget = [&host](const Rect& r) { return host.stageToWidget(r); };
  h.log = [](const std::string& line) { diag(line); };
  h.runEventsUntil = [](const std::function<bool()>& done, int ms) { return runEventsUntil(done, ms); };
  QPointer<StageWindow> window = &host;
  h.joinFocusOrder = [window](QWidget* view, const Rect& area, const std::string& name,
                              std::function<void(bool)> enter) {
    if (window) window->stage().focus().setNativeStop(view, {area, name, std::move(enter)});
  };
  h.tookKeyboard = [window](QWidget* view) {
    if (window) window->stage().focus().nativeTookFocus(view);
  };
  h.leaveFocusOrder = [window](QWidget* view) {
    if (window) window->stage().focus().removeNativeStop(view);
  };
  h.leaveView = [window](QWidget* view, bool forward) {
    if (window) window->leaveNativeView(view, forward);
  };
  return std::unique_ptr<WebPanel>(make(h));
}

bool webPanelLoaded(WebPanel& panel) {
  auto* p = asWebView(panel);
  return p && p->loaded();
}

std::string webPanelEvaluate(WebPanel& panel, const std::string& script, int timeoutMs) {
  auto* p = asWebView(panel);
  return p ? p->evaluate(script, timeoutMs) : std::string();
}

Rect webPanelArea(WebPanel& panel) {
  auto* p = asWebView(panel);
  return p ? p->area() : Rect{};
}

double webPanelZoom(WebPanel& panel) {
  auto* p = asWebView(panel);
  return p ? p->zoom() : 0;
}

bool webPanelHasFocus(WebPanel& panel) {
  auto* p = asWebView(panel);
  return p && p->hasFocus();
}

bool webPanelTab(WebPanel& panel, bool back) {
  auto* p = asWebView(panel);
  return p && p->tab(back);
}

bool webPanelClick(WebPanel& panel, double pageX, double pageY) {
  auto* p = asWebView(panel);
  return p && p->click(pageX, pageY);
}

}  // namespace saltlab
