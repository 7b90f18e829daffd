// The behaviour tests' driver over the Qt backend: QTest input into the real widgets.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Driver.h"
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
  auto& ws = static_cast<forms::qt::QtWidgetSet&>(forms::BackendWidgetSet());
  return widget ? ws.Bridge().ControlOf(widget) : nullptr;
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

namespace {
// Counts every event the application receives, to tell when the window system has settled.
class EventCounter : public QObject {
public:
  int Count = 0;

protected:
  bool eventFilter(QObject*, QEvent*) override {
    ++Count;
    return false;
  }
};
}  // namespace

void ProcessEvents() {
  forms::Ws().ProcessMessages();
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  // A real window system answers asynchronously (mapping, activation, focus): wait until it
  // has been quiet for a while.
  static EventCounter* counter = [] {
    auto* c = new EventCounter;
    qApp->installEventFilter(c);
    return c;
  }();
  QElapsedTimer total;
  total.start();
  int seen = -1;
  while (seen != counter->Count && total.elapsed() < 2000) {
    seen = counter->Count;
    QTest::qWait(40);
    forms::Ws().ProcessMessages();
  }
}

void Activate(TCustomForm* form) {
  QWidget* window = WidgetOf(form->Handle());
  window->activateWindow();
  // Tests that need the window active check it themselves.
  static_cast<void>(
      QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000));
  ProcessEvents();
}

std::optional<BoxSeen> WithBox(const std::function<void()>& action, Dismiss how,
                               const std::function<void()>& whileOpen) {
  std::optional<BoxSeen> seen;
  bool done = false;
  // Polls from inside the box's own nested loop until the box is up.
  std::function<void()> poll = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
      if (!done) QTimer::singleShot(10, poll);
      return;
    }
    BoxSeen b;
    b.Caption = FromQString(box->windowTitle());
    b.Text = FromQString(box->text());
    b.ErrorIcon = box->icon() == QMessageBox::Critical;
    for (QAbstractButton* button : box->buttons()) b.Buttons.push_back(FromQString(button->text()));
    b.Owner = dynamic_cast<TCustomForm*>(ControlOf(box->parentWidget()));
    b.ApplicationModal = box->windowModality() == Qt::ApplicationModal;
    seen = b;
    if (whileOpen) whileOpen();
    switch (how) {
      case Dismiss::Ok: QTest::mouseClick(box->buttons().front(), Qt::LeftButton); break;
      case Dismiss::Enter: QTest::keyClick(box, Qt::Key_Return); break;
      case Dismiss::Escape: QTest::keyClick(box, Qt::Key_Escape); break;
      case Dismiss::CloseBox: box->close(); break;
    }
  };
  QTimer::singleShot(0, poll);
  action();
  done = true;
  ProcessEvents();
  return seen;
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

std::pair<int, int> MemoSelection(TWinControl* memo) {
  const QTextCursor cursor = static_cast<QPlainTextEdit*>(WidgetOf(memo->Handle()))->textCursor();
  return {cursor.position(), static_cast<int>(cursor.selectedText().size())};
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
