// Modal boxes as QMessageBoxes, placed and copied as the core says, and the clipboard they
// copy to.
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QWindow>

#include <cstdio>

#include "QtTesting.h"
#include "QtWidgetSet.h"
#include "QtX11.h"
#include "WidgetSetEvents.h"

namespace forms::qt {

namespace {

bool gFramesLeftToTheProgram = false;

// On Wayland the compositor may leave the windows' frames to the program (weston does). Qt
// then draws them itself, and its frame offers minimise and maximise on every window, boxes
// included. Where that happens, a box draws its own frame instead: Qt's frame, caption and
// close button, without the other two. Qt's frame shows in a window's frame margins, which a
// compositor that draws the frames itself leaves empty.
bool ProgramDrawsTheFrames(const QWidget* owner) {
  if (gFramesLeftToTheProgram) return true;
  if (QGuiApplication::platformName() != u"wayland") return false;
  auto framedByQt = [](const QWidget* w) {
    return w && w->isVisible() && w->windowHandle() && !w->windowHandle()->frameMargins().isNull();
  };
  if (owner) return framedByQt(owner->window());
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (framedByQt(w)) return true;
  return false;
}

// The frame a box draws for itself, laid out and drawn as Qt's own frame on Wayland, so that
// it looks like every other window's: a title bar with the caption in the middle and the
// close button at the right, and thin borders.
struct OwnFrame {
  static constexpr QMargins Margins{3, 30, 3, 3};
  static constexpr int ButtonWidth = 18;
  static constexpr int ButtonsRightMargin = 8;

  static QRectF CloseButton(const QSize& window) {
    return QRectF(window.width() - ButtonWidth - ButtonsRightMargin,
                  (Margins.top() - ButtonWidth) / 2, ButtonWidth, ButtonWidth);
  }

  static void Paint(QWidget* box) {
    const QPalette palette;  // the application's, as Qt's frame takes it
    const bool active = box->isActiveWindow();
    const QColor ink = active ? palette.color(QPalette::Active, QPalette::WindowText)
                              : palette.color(QPalette::Disabled, QPalette::WindowText);
    const QRect whole = box->rect();
    QPainter p(box);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(whole, 3, 3);
    p.setClipRegion(QRegion(whole) - QRegion(whole.marginsRemoved(Margins)));
    p.fillPath(rounded, palette.color(QPalette::Active, QPalette::Window));
    p.setClipping(false);

    const QRectF close = CloseButton(whole.size());
    QRect title(Margins.left() + 5, 0, 0, Margins.top());
    title.setRight(static_cast<int>(close.left()) - 5);
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    p.save();
    p.setClipRect(title);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRect(0, 0, whole.width(), Margins.top()), Qt::AlignCenter, box->windowTitle());
    p.restore();

    QPen pen(ink);
    pen.setWidth(2);
    p.setPen(pen);
    const qreal cross = close.height() / 2.3;
    const QRectF x(close.center() - QPointF(cross / 2, cross / 2), QSizeF(cross, cross));
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.bottomLeft(), x.topRight());
  }
};

class Box : public QMessageBox {
public:
  Box(const BoxSpec& spec, QWidget* owner) : QMessageBox(owner), FSpec(spec) {}

  // Frameless, with the frame drawn by the box itself (see ProgramDrawsTheFrames).
  void DrawOwnFrame() {
    FOwnFrame = true;
    setWindowFlag(Qt::FramelessWindowHint);
    setContentsMargins(OwnFrame::Margins);
  }

protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // settles the box's size
    // The window manager's frame is known once the box is framed; until then the owner's,
    // drawn by the same manager, stands in for it.
    QMargins frame = FrameOf(windowHandle());
    if (frame.isNull() && !FOwnFrame && parentWidget())
      frame = FrameOf(parentWidget()->window()->windowHandle());
    Place(frame);
  }

  void paintEvent(QPaintEvent* event) override {
    QMessageBox::paintEvent(event);
    if (FOwnFrame) OwnFrame::Paint(this);
  }

  // The own frame's title bar moves the box; its close button dismisses it as a frame's does.
  void mousePressEvent(QMouseEvent* event) override {
    FPressedClose = false;
    if (FOwnFrame && event->button() == Qt::LeftButton &&
        event->position().y() < OwnFrame::Margins.top()) {
      if (OwnFrame::CloseButton(size()).contains(event->position()))
        FPressedClose = true;
      else
        windowHandle()->startSystemMove();
      event->accept();
      return;
    }
    QMessageBox::mousePressEvent(event);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (FPressedClose && event->button() == Qt::LeftButton) {
      FPressedClose = false;
      if (OwnFrame::CloseButton(size()).contains(event->position())) close();
      event->accept();
      return;
    }
    QMessageBox::mouseReleaseEvent(event);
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
    if (isVisible() && !FPlacing && HasItsSize()) Place(FramedWith());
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
  // A window's frame margins as far as they are known; none where they are not. While a
  // window manager reparents a window into its frame, Qt can read margins that are no frame
  // at all (kwin: the window's size, negated): a box centred with those would stand with its
  // corner in the middle.
  static QMargins FrameOf(const QWindow* window) {
    const QMargins frame = window ? window->frameMargins() : QMargins();
    const bool possible =
        frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
    return possible ? frame : QMargins();
  }

  // The frame's margins, once the window manager has told them; the ones guessed till then.
  QMargins FramedWith() const {
    const QMargins frame = FrameOf(windowHandle());
    return frame.isNull() ? FPlacedWith : frame;
  }

  void PlaceAgainIfFramedOtherwise() {
    if (!FPlacing && HasItsSize() && FramedWith() != FPlacedWith) Place(FramedWith());
  }

  // Whether the box has the size it asks for. While it frames the box, a window manager may
  // report another size for a moment (kwin), and the frame's margins read then are as wrong:
  // a box placed with them would stand off centre once its own size is back.
  bool HasItsSize() const { return minimumSize() != maximumSize() || size() == minimumSize(); }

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
  bool FOwnFrame = false;
  bool FPressedClose = false;
};

}  // namespace

namespace {

class QtBoxes final : public ws::Boxes {
public:
  int ShowBox(const BoxSpec& spec) override {
    if (!Backend().CanShowWindows()) {
      // The box would never come up: its caption and text go to the standard error instead,
      // its lines ended as a terminal ends them.
      const QString text = ToQString(spec.Caption) + QStringLiteral(": ") + ToQString(spec.Text);
      std::fprintf(stderr, "%s\n",
                   text.split(QStringLiteral("\r\n")).join(u'\n').toUtf8().constData());
      return 0;
    }
    Box box(spec, WidgetOf(spec.Owner));
    box.setWindowModality(Qt::ApplicationModal);  // sets the window's flags afresh
    if (ProgramDrawsTheFrames(WidgetOf(spec.Owner))) box.DrawOwnFrame();
    box.setWindowTitle(ToQString(spec.Caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(spec.Text));
    // The text comes first among the box's children, before the icon's place (empty in a box
    // without an icon): a screen reader's client that takes the box's first label reads it.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) label->lower();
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
    // maximise in its frame either (QMessageBox asks for neither; see DeclareBox for openbox,
    // ProgramDrawsTheFrames for Wayland).
    box.winId();
    x11::SkipTaskbar(&box);
    x11::DeclareBox(&box);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
      if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return 0;
  }

  void SetClipboardText(const String& text) override {
    QGuiApplication::clipboard()->setText(ToQString(text));
  }
};

}  // namespace

void testing::LeaveFramesToTheProgram(bool left) { gFramesLeftToTheProgram = left; }

ws::Boxes& BoxesPart() {
  static QtBoxes part;
  return part;
}

}  // namespace forms::qt
