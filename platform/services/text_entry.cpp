// A text field over the stage window: the toolkit's line edit, a child of
// the window placed at its viewport (following the stage when the window is
// resized), in the stage's keyboard order as a native stop.
#include <QLineEdit>
#include <QPointer>

#include "platform/qt/window.h"
#include "platform/services/real_services.h"

namespace saltlab {

namespace {

class LineEntry : public TextEntry {
 public:
  LineEntry(StageWindow& host, const std::string& name, int maxCharacters) : host_(&host), name_(name) {
    edit_ = new QLineEdit(&host);
    // A window of its own inside the stage window: the stage draws straight
    // into its window's pixels, which would cover a plain child.
    edit_->setAttribute(Qt::WA_NativeWindow);
    edit_->setAccessibleName(QString::fromStdString(name));
    edit_->setMaxLength(maxCharacters);
    edit_->setFocusPolicy(Qt::StrongFocus);
    // Typing is the pupil's; nothing suggests, completes or remembers it.
    edit_->setClearButtonEnabled(false);
    QObject::connect(edit_, &QLineEdit::returnPressed, edit_, [this] {
      if (onSubmit) onSubmit();
    });
    QObject::connect(&host, &StageWindow::stageGeometryChanged, edit_, [this] { place(); });
  }

  ~LineEntry() override { dispose(); }

  void setViewport(const Rect& r) override {
    area_ = r;
    place();
    if (host_ && edit_)
      host_->stage().focus().setNativeStop(edit_, {area_, name_, [edit = QPointer<QLineEdit>(edit_)](bool forward) {
                                                     if (edit) edit->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                                                   }});
    if (edit_) edit_->show();
  }

  std::string text() const override { return edit_ ? edit_->text().toStdString() : std::string(); }
  void setText(const std::string& t) override {
    if (edit_) edit_->setText(QString::fromStdString(t));
  }
  // Read-only rather than disabled: the code joined with stays readable
  // (a disabled field greys its text out) and a screen reader still reads it.
  void setEnabled(bool enabled) override {
    if (edit_) edit_->setReadOnly(!enabled);
  }

  void dispose() override {
    onSubmit = nullptr;
    if (host_ && edit_) host_->stage().focus().removeNativeStop(edit_);
    delete edit_.data();
  }

 private:
  void place() {
    if (!host_ || !edit_) return;
    QRectF r = host_->stageToWidget(area_);
    edit_->setGeometry(r.toAlignedRect());
    QFont font = edit_->font();
    font.setPixelSize(std::max(8, int(r.height() * 0.6)));
    edit_->setFont(font);
  }

  QPointer<StageWindow> host_;
  QPointer<QLineEdit> edit_;
  std::string name_;
  Rect area_;
};

}  // namespace

std::unique_ptr<TextEntry> makeTextEntry(StageWindow& host, const std::string& name, int maxCharacters) {
  return std::make_unique<LineEntry>(host, name, maxCharacters);
}

}  // namespace saltlab
