// Modal boxes as QMessageBoxes, placed and copied as the core says, and the clipboard they
// copy to.
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWindow>
#include <QMessageBox>
#include <QPushButton>

#include "QtWidgetSet.h"
#include "QtX11.h"
#include "WidgetSetEvents.h"

namespace forms::qt {

namespace {

class Box : public QMessageBox {
public:
  Box(const BoxSpec& spec, QWidget* owner) : QMessageBox(owner), FSpec(spec) {}

protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // settles the box's size
    // The window manager's frame is known once the box is framed; until then the owner's,
    // drawn by the same manager, stands in for it.
    QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull() && parentWidget() && parentWidget()->window()->windowHandle())
      frame = parentWidget()->window()->windowHandle()->frameMargins();
    Place(frame);
  }

  // Framed with other margins than guessed: placed again, as a whole window. The manager
  // tells the frame before it activates the box, or when it moves it there.
  void moveEvent(QMoveEvent* event) override {
    QMessageBox::moveEvent(event);
    PlaceAgainIfFramedOtherwise();
  }

  // A box whose size settles after it is shown is centred again.
  void resizeEvent(QResizeEvent* event) override {
    QMessageBox::resizeEvent(event);
    if (isVisible() && !FPlacing) Place(FramedWith());
  }

  void changeEvent(QEvent* event) override {
    QMessageBox::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) PlaceAgainIfFramedOtherwise();
  }

  void keyPressEvent(QKeyEvent* event) override {
    const Key key = event->key() == Qt::Key_C ? Key::C : Key::Other;
    const Qt::KeyboardModifiers m = event->modifiers();
    if (events::BoxKey(FSpec, key,
                       {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier),
                        m.testFlag(Qt::AltModifier)})) {
      event->accept();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }

private:
  // The frame's margins, once the window manager has told them; the ones guessed till then.
  QMargins FramedWith() const {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    return frame.isNull() ? FPlacedWith : frame;
  }

  void PlaceAgainIfFramedOtherwise() {
    if (!FPlacing && FramedWith() != FPlacedWith) Place(FramedWith());
  }

  // The placement is the whole window's, frame included; Qt sets the client area's.
  void Place(const QMargins& frame) {
    FPlacing = true;
    FPlacedWith = frame;
    const QSize whole = size().grownBy(frame);
    const TPoint p = FSpec.Place({whole.width(), whole.height()});
    setGeometry(QRect(QPoint(p.X + frame.left(), p.Y + frame.top()), size()));
    FPlacing = false;
  }

  const BoxSpec& FSpec;
  QMargins FPlacedWith;
  bool FPlacing = false;
};

}  // namespace

int QtWidgetSet::ShowBox(const BoxSpec& spec) {
  Box box(spec, WidgetOf(spec.Owner));
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowTitle(ToQString(spec.Caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQString(spec.Text));
  box.setIcon(spec.Icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon);
  std::vector<QPushButton*> buttons;
  for (const String& caption : spec.Buttons)
    buttons.push_back(box.addButton(ToQString(caption), QMessageBox::AcceptRole));
  if (!buttons.empty()) {
    box.setDefaultButton(buttons.front());
    box.setEscapeButton(buttons.front());
  }
  // Wide enough that the window manager has room to draw the caption beside its buttons.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int captionWidth = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 3 / 2 + 140;
    grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  // No taskbar entry of its own: the main window's stands for the program. No minimise or
  // maximise in its frame either (QMessageBox asks for neither; see DeclareBox for openbox).
  box.winId();
  x11::SkipTaskbar(&box);
  x11::DeclareBox(&box);
  box.exec();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  return 0;
}

void QtWidgetSet::SetClipboardText(const String& text) {
  QGuiApplication::clipboard()->setText(ToQString(text));
}

}  // namespace forms::qt
