// The behaviour tests' driver over the Qt backend: QTest input into the real widgets.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "Driver.h"

#include <gtest/gtest.h>

#include "Faults.h"
#include "QtTesting.h"
#include "QtWidgetSet.h"

using forms::qt::FromQString;
using forms::qt::WidgetOf;

namespace driver {

namespace {

Qt::Key ToQtKey(forms::Key key, forms::ShiftState shift) {
  switch (key) {
    case forms::Key::Tab: return shift.Shift ? Qt::Key_Backtab : Qt::Key_Tab;
    case forms::Key::Enter: return Qt::Key_Return;
    case forms::Key::Space: return Qt::Key_Space;
    case forms::Key::Escape: return Qt::Key_Escape;
    case forms::Key::Left: return Qt::Key_Left;
    case forms::Key::Right: return Qt::Key_Right;
    case forms::Key::Up: return Qt::Key_Up;
    case forms::Key::Down: return Qt::Key_Down;
    case forms::Key::C: return Qt::Key_C;
    case forms::Key::Other: break;
  }
  return Qt::Key_A;
}

Qt::KeyboardModifiers ToQtModifiers(forms::ShiftState shift) {
  Qt::KeyboardModifiers m;
  if (shift.Shift) m |= Qt::ShiftModifier;
  if (shift.Ctrl) m |= Qt::ControlModifier;
  if (shift.Alt) m |= Qt::AltModifier;
  return m;
}

TWinControl* ControlOf(QWidget* widget) {
  return widget ? forms::qt::Backend().Bridge().ControlOf(widget) : nullptr;
}

QWidget* KeyTarget() {
  if (QWidget* w = QApplication::focusWidget()) return w;
  return QApplication::activeWindow();
}

}  // namespace

void Click(TWinControl* control) {
  // Through the window, as the window system delivers it, so that modality applies.
  QWidget* widget = WidgetOf(control->Handle());
  QWidget* window = widget->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    widget->mapTo(window, widget->rect().center()));
}

void PressKey(forms::Key key, forms::ShiftState shift) {
  QWidget* target = KeyTarget();
  if (!target) return;
  QTest::keyClick(target, ToQtKey(key, shift), ToQtModifiers(shift));
}

void RequestClose(TCustomForm* form) { WidgetOf(form->Handle())->close(); }

void ProcessEvents() { Application->ProcessMessages(); }

bool WaitUntil(const std::function<bool()>& condition, std::string_view what) {
  // What a condition reads changes only as events arrive: between checks, the loop sleeps
  // until the window system sends something or the deadline's timer fires.
  bool late = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [&late] { late = true; });
  deadline.start(kDeadline);
  for (;;) {
    Application->ProcessMessages();
    if (condition()) return true;
    if (late) break;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  ADD_FAILURE() << "Timed out after " << kDeadline.count() << " s waiting for " << what;
  return false;
}

namespace {

// Asks the window manager to activate the window as a taskbar or pager does for a user's
// click (source 2 of _NET_ACTIVE_WINDOW). A request in the program's own name (what
// activateWindow sends) may be refused by the manager's focus-stealing prevention, as it
// should be: a user's request is always carried out.
bool ActivateAsTheUser(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return false;
  xcb_connection_t* connection = x11->connection();
  const char name[] = "_NET_ACTIVE_WINDOW";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
  if (!atom) return false;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window->winId());
  event.type = atom->atom;
  event.data.data32[0] = 2;
  event.data.data32[1] = XCB_CURRENT_TIME;
  free(atom);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection);
  return true;
}

// Whether the window manager has taken the window in: it sets WM_STATE on the windows it
// manages. A request to activate a window it has not taken in yet is dropped.
bool Managed(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return true;
  const char name[] = "WM_STATE";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
  if (!atom) return true;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->winId()), atom->atom,
                       atom->atom, 0, 2),
      nullptr);
  const bool managed = reply && reply->type == atom->atom;
  free(reply);
  free(atom);
  return managed;
}

}  // namespace

void Activate(TCustomForm* form) {
  QWidget* window = WidgetOf(form->Handle());
  const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  if (x11)
    WaitUntil([window] { return Managed(window); },
              "the window manager to take in the window " + forms::ToUtf8(form->Name()));
  if (!x11 || !ActivateAsTheUser(window)) window->activateWindow();
  WaitUntil([window] { return QApplication::activeWindow() == window; },
            "the window " + forms::ToUtf8(form->Name()) + " to become active");
  ProcessEvents();
}

namespace {

BoxSeen Read(QMessageBox* box) {
  BoxSeen b;
  b.Style =
      box->windowFlags().testFlag(Qt::FramelessWindowHint) ? BoxStyle::OwnFrame : BoxStyle::Styled;
  b.Caption = FromQString(box->windowTitle());
  b.Text = FromQString(box->text());
  b.Icon = box->icon() == QMessageBox::NoIcon     ? Icon::None
           : box->icon() == QMessageBox::Critical ? Icon::Error
                                                  : Icon::Other;
  if (b.Icon == Icon::None && !box->iconPixmap().isNull()) b.Icon = Icon::Other;
  for (QAbstractButton* button : box->buttons()) b.Buttons.push_back(FromQString(button->text()));
  b.Owner = dynamic_cast<TCustomForm*>(ControlOf(box->parentWidget()));
  b.ApplicationModal = box->windowModality() == Qt::ApplicationModal;
  return b;
}

// Where the window manager draws a frame, the box's frame is known once the box is exposed and
// the manager has told its extents.
bool Placed(QMessageBox* box) {
  QWindow* window = box->windowHandle();
  if (!window || !window->isExposed()) return false;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  return box->windowFlags().testFlag(Qt::FramelessWindowHint) || !window->frameMargins().isNull();
}

// The close button of a box's own frame: 18 pixels square, 8 from the right edge, in the middle
// of the 30-pixel title bar, as Qt's own frame has it on Wayland.
QPoint OwnFrameCloseButton(QMessageBox* box) { return {box->width() - 8 - 9, 15}; }

}  // namespace

// Qt draws its boxes in the style of the platform it runs on, in the window system's frame or,
// where the window system leaves the frames to the program, in a frame of their own.
std::vector<BoxStyle> BoxStyles() { return {BoxStyle::Styled, BoxStyle::OwnFrame}; }

bool UseBoxStyle(BoxStyle style) {
  forms::qt::testing::LeaveFramesToTheProgram(style == BoxStyle::OwnFrame);
  return style != BoxStyle::Plain;
}

std::optional<BoxSeen> ReadOpenBox() {
  if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return Read(box);
  return std::nullopt;
}

std::optional<BoxSeen> WithBox(const std::function<void()>& action, Dismiss how,
                               const std::function<void()>& whileOpen) {
  std::optional<BoxSeen> seen;
  bool done = false;
  QElapsedTimer waited;
  waited.start();
  const auto limit = std::chrono::milliseconds(kDeadline).count();
  // Polls from inside the box's own nested loop until the box is up and placed.
  std::function<void()> poll = [&] {
    if (done) return;
    QWidget* modal = QApplication::activeModalWidget();
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (modal && !box) {
      ADD_FAILURE() << "A modal window that is not a message box opened: "
                    << modal->metaObject()->className() << " \""
                    << modal->windowTitle().toStdString() << "\"";
      modal->close();
    }
    if (!box || !box->isVisible() || !Placed(box)) {
      if (waited.elapsed() > limit) {
        if (box)
          ADD_FAILURE() << "The box was not placed on the screen within " << kDeadline.count()
                        << " s";
        else
          ADD_FAILURE() << "No message box opened within " << kDeadline.count() << " s";
        if (box) box->done(0);
        return;
      }
      QTimer::singleShot(10, poll);
      return;
    }
    seen = Read(box);
    if (whileOpen) whileOpen();
    if (!box->isVisible()) return;
    switch (how) {
      case Dismiss::Ok: QTest::mouseClick(box->buttons().front(), Qt::LeftButton); break;
      case Dismiss::Enter: QTest::keyClick(box, Qt::Key_Return); break;
      case Dismiss::Escape: QTest::keyClick(box, Qt::Key_Escape); break;
      case Dismiss::CloseBox:
        // The frame's close button: the program's own is clicked, the window system's asks
        // the box to close.
        if (box->windowFlags().testFlag(Qt::FramelessWindowHint))
          QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                            OwnFrameCloseButton(box));
        else
          box->close();
        break;
    }
    // A box that stays open would hold the test in its loop: fail and close it.
    QPointer<QMessageBox> left(box);
    QTimer::singleShot(std::chrono::milliseconds(kDeadline), box, [left] {
      if (!left || !left->isVisible()) return;
      ADD_FAILURE() << "The box did not close when dismissed";
      left->done(0);
    });
  };
  QTimer::singleShot(0, poll);
  action();
  done = true;
  ProcessEvents();
  return seen;
}

TRect OpenBoxFrame() {
  QWidget* box = QApplication::activeModalWidget();
  if (!box) return {};
  const QRect frame = box->frameGeometry();
  return Bounds(frame.x(), frame.y(), frame.width(), frame.height());
}

std::optional<bool> OpenBoxCanMinimiseOrMaximise() {
  // What the window manager allows on the window (_NET_WM_ALLOWED_ACTIONS), which it sets when
  // it takes the window on, before it frames it.
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  QWidget* box = QApplication::activeModalWidget();
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !box) return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  const auto atom = [connection](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name),
        nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return a;
  };
  std::vector<xcb_atom_t> allowed;
  const auto read = [&] {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(box->winId()),
                         atom("_NET_WM_ALLOWED_ACTIONS"), XCB_ATOM_ATOM, 0, 64),
        nullptr);
    allowed.clear();
    if (reply && reply->format == 32) {
      const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
      allowed.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return !allowed.empty();
  };
  if (!WaitUntil(read, "the window manager to say what it allows on the box")) return std::nullopt;
  const xcb_atom_t away[] = {atom("_NET_WM_ACTION_MINIMIZE"), atom("_NET_WM_ACTION_MAXIMIZE_HORZ"),
                             atom("_NET_WM_ACTION_MAXIMIZE_VERT")};
  return std::any_of(std::begin(away), std::end(away), [&allowed](xcb_atom_t a) {
    return std::find(allowed.begin(), allowed.end(), a) != allowed.end();
  });
}

String CopyOpenBox() {
  QWidget* box = QApplication::activeModalWidget();
  if (!box) return {};
  QApplication::clipboard()->clear();
  QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
  return FromQString(QApplication::clipboard()->text());
}

TWinControl* FocusedControl() { return ControlOf(QApplication::focusWidget()); }

TCustomForm* ActiveWindowForm() {
  return dynamic_cast<TCustomForm*>(ControlOf(QApplication::activeWindow()));
}

bool IsOnScreen(TCustomForm* form) { return WidgetOf(form->Handle())->isVisible(); }

bool NativeExists(forms::Handle handle) {
  return QApplication::allWidgets().contains(WidgetOf(handle));
}

std::optional<bool> InFrontOf(TCustomForm* front, TCustomForm* behind) {
  // The window manager's stacking order of its clients, bottom to top.
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
    return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  const char name[] = "_NET_CLIENT_LIST_STACKING";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
  if (!atom) return std::nullopt;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096),
      nullptr);
  free(atom);
  std::vector<xcb_window_t> order;
  if (reply && reply->format == 32) {
    const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    order.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  free(reply);
  const auto at = [&order](TCustomForm* form) {
    const auto id = static_cast<xcb_window_t>(WidgetOf(form->Handle())->winId());
    return std::find(order.begin(), order.end(), id) - order.begin();
  };
  const auto f = at(front), b = at(behind);
  if (f == static_cast<std::ptrdiff_t>(order.size()) ||
      b == static_cast<std::ptrdiff_t>(order.size()))
    return false;  // not both managed yet
  return f > b;
}

TRect WorkAreaOf(TCustomForm* form) {
  const QRect area = WidgetOf(form->Handle())->screen()->availableGeometry();
  return Bounds(area.x(), area.y(), area.width(), area.height());
}

std::vector<TRect> MonitorWorkAreas() {
  std::vector<TRect> areas;
  QList<QScreen*> screens = QGuiApplication::screens();
  std::stable_partition(screens.begin(), screens.end(),
                        [](QScreen* s) { return s == QGuiApplication::primaryScreen(); });
  for (const QScreen* screen : screens) {
    const QRect area = screen->availableGeometry();
    areas.push_back(Bounds(area.x(), area.y(), area.width(), area.height()));
  }
  return areas;
}

namespace {

// Where the X server has the window's client area, in root coordinates; Qt's own idea of it
// runs ahead of the window manager, which carries a move out later (and may report the old
// place in between). Empty off X11.
std::optional<QPoint> ServerOrigin(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return std::nullopt;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
      connection,
      xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window->winId()), root, 0, 0),
      nullptr);
  if (!reply) return std::nullopt;
  const QPoint origin(reply->dst_x, reply->dst_y);
  free(reply);
  return origin;
}

}  // namespace

void MoveWindowTo(TCustomForm* form, TPoint topLeft) {
  QWidget* window = WidgetOf(form->Handle());
  const QPoint to(topLeft.X, topLeft.Y);
  window->move(to);
  WaitUntil(
      [window, to] {
        QScreen* screen = window->screen();
        if (!screen || !screen->geometry().contains(to)) return false;
        const std::optional<QPoint> server = ServerOrigin(window);
        return !server || screen->geometry().contains(*server);
      },
      "the window " + forms::ToUtf8(form->Name()) + " to stand on the monitor it was moved to");
}

int CharacterHeight(TWinControl* control) {
  QWidget* widget = WidgetOf(control->Handle());
  return qRound(QFontInfo(widget->font()).pixelSize() * widget->devicePixelRatioF());
}

std::uint64_t ShownPixels(TWinControl* control) {
  // The top-level window's screen grab: its backing store on the offscreen platform, the
  // server's copy of the window on X11. Neither paints anything.
  QWidget* widget = WidgetOf(control->Handle());
  QWidget* window = widget->window();
  const QPoint at = widget->mapTo(window, QPoint(0, 0));
  const QImage image =
      window->screen()
          ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
          .toImage()
          .convertToFormat(QImage::Format_ARGB32);
  std::uint64_t digest = 14695981039346656037ull;  // FNV-1a
  for (int y = 0; y < image.height(); ++y) {
    const uchar* line = image.constScanLine(y);
    for (qsizetype i = 0; i < image.width() * 4; ++i)
      digest = (digest ^ line[i]) * 1099511628211ull;
  }
  return digest;
}

namespace {

QPlainTextEdit* MemoOf(TWinControl* memo) {
  return static_cast<QPlainTextEdit*>(WidgetOf(memo->Handle()));
}

// Qt keeps one character between lines where the core's text has "\r\n": a position in the
// document and the same place in the core's text differ by the line breaks before it.
int CorePosition(QPlainTextEdit* memo, int position) {
  return position + static_cast<int>(memo->toPlainText().left(position).count(u'\n'));
}

int QtPosition(TWinControl* memo, int index) {
  const String text = forms::Ws().Controls.Text(memo->Handle());
  int breaks = 0;
  for (size_t i = 0; i < static_cast<size_t>(index) && i + 1 < text.size(); ++i)
    if (text[i] == u'\r' && text[i + 1] == u'\n') ++breaks;
  return index - breaks;
}

}  // namespace

std::pair<int, int> MemoSelection(TWinControl* memo) {
  QPlainTextEdit* edit = MemoOf(memo);
  const QTextCursor cursor = edit->textCursor();
  const int position = CorePosition(edit, cursor.position());
  const int anchor = CorePosition(edit, cursor.anchor());
  return {position, position > anchor ? position - anchor : anchor - position};
}

TPoint MemoCharacterAt(TWinControl* memo, int index) {
  QPlainTextEdit* edit = MemoOf(memo);
  QTextCursor cursor(edit->document());
  cursor.setPosition(QtPosition(memo, index));
  const QRect cell = edit->cursorRect(cursor);  // in the viewport, where the text is shown
  return {cell.left(), cell.top()};
}

TSize MemoView(TWinControl* memo) {
  const QSize size = MemoOf(memo)->viewport()->size();
  return {size.width(), size.height()};
}

bool ShowsScrollBar(TWinControl* control) {
  auto* area = qobject_cast<QAbstractScrollArea*>(WidgetOf(control->Handle()));
  return area && (area->horizontalScrollBar()->isVisibleTo(area) ||
                  area->verticalScrollBar()->isVisibleTo(area));
}

Border BorderOf(TWinControl* control) {
  auto* frame = qobject_cast<QFrame*>(WidgetOf(control->Handle()));
  if (!frame || frame->frameShape() == QFrame::NoFrame || frame->frameWidth() == 0)
    return Border::None;
  switch (frame->frameShadow()) {
    case QFrame::Sunken: return Border::Sunken;
    case QFrame::Raised: return Border::Raised;
    default: return Border::Flat;
  }
}

std::uint32_t ShownColourInCorner(TWinControl* control) {
  // Read from the window's screen grab, as ShownPixels reads it.
  QWidget* widget = WidgetOf(control->Handle());
  auto* frame = qobject_cast<QFrame*>(widget);
  const int inset = (frame ? frame->frameWidth() : 0) + 2;
  QWidget* window = widget->window();
  const QPoint at =
      widget->mapTo(window, QPoint(widget->width() - 1 - inset, widget->height() - 1 - inset));
  const QImage image =
      window->screen()->grabWindow(window->winId(), at.x(), at.y(), 1, 1).toImage();
  return image.isNull() ? 0 : image.pixel(0, 0) & 0xFFFFFFu;
}

std::uint32_t SystemColour(forms::SystemColor color) {
  const QPalette palette = QApplication::palette();
  switch (color) {
    case forms::SystemColor::BtnFace: return palette.color(QPalette::Button).rgb() & 0xFFFFFFu;
    case forms::SystemColor::Window: return palette.color(QPalette::Base).rgb() & 0xFFFFFFu;
  }
  return 0;
}

void TypeText(const String& text) {
  if (QWidget* target = KeyTarget()) QTest::keyClicks(target, forms::qt::ToQString(text));
}

void ClearFocusedMemo() {
  QWidget* target = KeyTarget();
  if (!target) return;
  QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(target, Qt::Key_Delete);
}

}  // namespace driver

namespace driver {

void Undo() {
  if (QWidget* target = KeyTarget()) QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
}

}  // namespace driver
