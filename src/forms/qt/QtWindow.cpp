// Forms: made, placed, shown and taken down, and every watched widget's events passed to the
// core.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QKeyEvent>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QTimer>
#include <QWidget>

#include <climits>
#include <utility>

#include "QtWidgetSet.h"
#include "QtX11.h"
#include "WidgetSetEvents.h"

namespace forms::qt {

namespace {

Key ToKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::Enter;
    case Qt::Key_Space: return Key::Space;
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_C: return Key::C;
    default: return Key::Other;
  }
}

ShiftState ToShift(const QKeyEvent* e) {
  const Qt::KeyboardModifiers m = e->modifiers();
  // Qt reports Shift+Tab as Backtab, with or without the Shift modifier.
  return {m.testFlag(Qt::ShiftModifier) || e->key() == Qt::Key_Backtab,
          m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier)};
}

// The program's icon from images named by their size (orvex-<size>.argb: square, raw 32-bit
// ARGB words row by row, stored uncompressed), each taken only when something asks for that
// size: a window system that shows no icons takes none of them. The pixels are used where
// they lie, with nothing to decode as the first window appears. (Qt's own engine decodes
// every image as it is added.)
class SizedFilesIconEngine : public QIconEngine {
public:
  // The images in the folder up to the largest size given.
  explicit SizedFilesIconEngine(const QString& folder, int largest = INT_MAX) {
    for (QDirIterator it(folder); it.hasNext();) {
      const QString file = it.next();
      const QString stem = QFileInfo(file).completeBaseName();
      bool ok = false;
      const int size = stem.mid(stem.lastIndexOf(u'-') + 1).toInt(&ok);
      if (ok && size > 0 && size <= largest) FFiles.insert(size, file);
    }
  }

  bool isNull() override { return FFiles.isEmpty(); }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int size : FFiles.keys()) sizes.append(QSize(size, size));
    return sizes;
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = Fitting(qMin(size.width(), size.height()));
    return side ? QSize(side, side).boundedTo(size) : QSize();
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = Fitting(qMin(size.width(), size.height()));
    if (!side) return {};
    auto it = FLoaded.find(side);
    if (it == FLoaded.end()) it = FLoaded.insert(side, Read(FFiles.value(side), side));
    const QPixmap& image = it.value();
    return image.size().width() > size.width() || image.size().height() > size.height()
               ? image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
               : image;
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }
  QString key() const override { return QStringLiteral("OrvexSizedFiles"); }
  QIconEngine* clone() const override { return new SizedFilesIconEngine(*this); }

private:
  static QPixmap Read(const QString& file, int side) {
    const QResource pixels(file);
    if (!pixels.isValid() || pixels.compressionAlgorithm() != QResource::NoCompression ||
        pixels.size() != qint64(side) * side * 4)
      return {};
    return QPixmap::fromImage(QImage(pixels.data(), side, side, QImage::Format_ARGB32));
  }

  // The smallest image at least as large as asked, or else the largest.
  int Fitting(int side) const {
    if (FFiles.isEmpty()) return 0;
    auto it = FFiles.lowerBound(side);
    return it != FFiles.end() ? it.key() : FFiles.lastKey();
  }

  QMap<int, QString> FFiles;
  QHash<int, QPixmap> FLoaded;
};

}  // namespace

void EventBridge::Watch(QWidget* widget, TWinControl* control) {
  FControls.insert(widget, control);
  widget->installEventFilter(this);
}

void EventBridge::Unwatch(QWidget* widget) {
  widget->removeEventFilter(this);
  FControls.remove(widget);
}

bool EventBridge::eventFilter(QObject* watched, QEvent* event) {
  TWinControl* control = FControls.value(watched, nullptr);
  if (!control) return false;
  auto* widget = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* e = static_cast<QKeyEvent*>(event);
      return events::KeyDown(control, ToKey(e->key()), ToShift(e), e->isAutoRepeat());
    }
    case QEvent::KeyRelease: {
      auto* e = static_cast<QKeyEvent*>(event);
      if (e->isAutoRepeat()) return ToKey(e->key()) == Key::Space;
      return events::KeyUp(control, ToKey(e->key()), ToShift(e));
    }
    case QEvent::Close:
      // The core decides what closing means; Qt must not hide the window itself.
      event->ignore();
      events::CloseRequest(control);
      return true;
    case QEvent::WindowActivate:
      if (widget->isWindow()) events::Activated(control);
      return false;
    case QEvent::FocusIn:
      // The control that takes the focus shows it. Qt's styles draw a push button's focus
      // only in a window whose focus was last moved by a key that Qt itself handled, and Qt
      // forgets that as windows are shown and activated; here the core moves the focus.
      widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
      events::FocusIn(control);
      return false;
    case QEvent::Resize:
      if (widget->isWindow()) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        events::ClientResized(control, size.width(), size.height());
      }
      return false;
    case QEvent::WindowStateChange:
      if (widget->isWindow()) ListMinimizedOwnedWindows(widget);
      return false;
    case QEvent::Paint:
      if (FAfterFirstPaint) QTimer::singleShot(0, this, std::exchange(FAfterFirstPaint, {}));
      return false;
    default: return false;
  }
}

// A secondary window minimised on its own has a taskbar entry until it is restored: not every
// desktop brings it back through its owner's entry, and a window with neither an entry nor a
// frame on the screen is lost to the person who minimised it. One minimised with its owner
// comes back with the owner, through the owner's entry, and stays out of the task list.
void EventBridge::ListMinimizedOwnedWindows(QWidget* window) const {
  QWidget* main = window;
  while (main->parentWidget()) main = main->parentWidget()->window();
  const bool mainMinimized = main->isMinimized();
  for (QWidget* owned : main->findChildren<QWidget*>()) {
    if (owned->isWindow() && owned->isVisible() && FControls.contains(owned))
      x11::SkipTaskbar(owned, !owned->isMinimized() || mainMinimized);
  }
}

void QtWidgetSet::SetProgramIcon() {
  // The program's icon, where it carries one (:/MAINICON/orvex-<size>.argb), on every window
  // and the taskbar entry. Until the first window has been drawn it comes in the sizes a
  // window's frame and the taskbar show; the larger ones, for task switchers, follow then:
  // the window manager takes in every size a window offers as it maps the window, and the
  // larger ones hold nineteen twentieths of the icon's pixels.
  constexpr int kFirstSizes = 32;
  const QString folder = QStringLiteral(":/MAINICON");
  QIcon first(new SizedFilesIconEngine(folder, kFirstSizes));
  if (first.isNull()) return;
  QApplication::setWindowIcon(first);
  QIcon all(new SizedFilesIconEngine(folder));
  if (all.availableSizes() != first.availableSizes())
    Backend().Bridge().AfterFirstPaint([all] { QApplication::setWindowIcon(all); });
}

namespace {

class QtWindows final : public ws::Windows {
public:
  Handle CreateForm(TWinControl* control, Handle ownerWindow) override {
    auto* window = new QWidget(WidgetOf(ownerWindow), Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // The system window exists from construction on, as on other platforms.
    window->winId();
    Backend().Bridge().Watch(window, control);
    Backend().Screens().Watch(window);
    return HandleOf(window);
  }

  void DestroyHandle(Handle handle) override {
    QWidget* widget = WidgetOf(handle);
    // Qt deletes the widgets inside it with it.
    for (QWidget* inside : widget->findChildren<QWidget*>()) Backend().Bridge().Unwatch(inside);
    Backend().Bridge().Unwatch(widget);
    Backend().Screens().Unwatch(widget);
    delete widget;
  }

  void SetBounds(Handle control, const TRect& r) override {
    const auto placing = Backend().Screens().Placing();
    WidgetOf(control)->setGeometry(r.Left, r.Top, r.Width(), r.Height());
  }

  TRect GetBounds(Handle handle) override { return ToTRect(WidgetOf(handle)->geometry()); }

  void ResizeClient(Handle window, int width, int height) override {
    const auto placing = Backend().Screens().Placing();
    WidgetOf(window)->resize(width, height);
  }

  TRect GetFrameBounds(Handle window) override {
    return ToTRect(WidgetOf(window)->frameGeometry());
  }

  void MoveFrameTo(Handle window, TPoint p) override {
    const auto placing = Backend().Screens().Placing();
    WidgetOf(window)->move(p.X, p.Y);
  }

  void SetColor(Handle handle, SystemColor color) override {
    QWidget* widget = WidgetOf(handle);
    // A memo shows its background in the viewport inside its border.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) widget = area->viewport();
    switch (color) {
      case SystemColor::BtnFace:
        // Filled in the palette's button colour, read at each paint from the palette the
        // window inherits: a change of the system's colours (a new theme) reaches the windows
        // as it reaches their controls, with no palette of their own to go stale.
        widget->setBackgroundRole(QPalette::Button);
        widget->setAutoFillBackground(true);
        break;
      case SystemColor::Window:
        widget->setBackgroundRole(QPalette::Base);
        widget->setAutoFillBackground(true);
        break;
    }
  }

  void ShowWindow(Handle window, ShowState state) override {
    QWidget* widget = WidgetOf(window);
    const auto placing = Backend().Screens().Placing();
    // An owned window has no taskbar entry of its own: the main window's stands for the program.
    if (widget->parentWidget()) x11::SkipTaskbar(widget);
    const auto declareOwner = qScopeGuard([widget] { x11::DeclareOwner(widget); });
    switch (state) {
      case ShowState::Normal:
      case ShowState::SystemDefault:  // no start-up request reaches a Qt program
        widget->show();
        widget->raise();
        widget->activateWindow();
        break;
      case ShowState::Maximized:
        widget->showMaximized();
        widget->activateWindow();
        break;
      case ShowState::MinimizedNoActivate:
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
        widget->showMinimized();
        break;
    }
  }

  void HideWindow(Handle window) override { WidgetOf(window)->hide(); }

  void ActivateWindow(Handle window) override { WidgetOf(window)->activateWindow(); }

  void SetFocus(Handle control) override { WidgetOf(control)->setFocus(Qt::OtherFocusReason); }
};

}  // namespace

ws::Windows& WindowsPart() {
  static QtWindows part;
  return part;
}

}  // namespace forms::qt
