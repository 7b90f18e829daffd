// The controls inside a window, each kind as its Qt widget, and the texts of every widget.
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

#include <cmath>

#include "Dispatch.h"
#include "QtWidgetSet.h"
#include "Rules.h"
#include "WidgetSetEvents.h"

namespace forms::qt {

namespace {

QString ToQtLines(const String& text) {
  // The core separates lines with "\r\n"; QPlainTextEdit with paragraphs.
  QString s = ToQString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

// A control made before its window is shown appears with the window (Qt shows every child
// not hidden on purpose); only one added to a window already on screen is shown here. Showing
// it earlier would polish and lay it out once more for nothing.
void ShowWithParent(QWidget* control) {
  if (control->parentWidget() && control->parentWidget()->isVisible()) control->show();
}

QPlainTextEdit* MemoOf(Handle h) { return static_cast<QPlainTextEdit*>(WidgetOf(h)); }

// The memo's frame reaches its last row and column of device pixels at every scale factor.
// Qt's styles draw the frame's bottom and right lines one device pixel wide on the frame's last
// logical pixel, so above a factor of 1 the device pixels beyond them showed the form's colour
// (at 2, a row of it under the memo that fills the client area). The frame is drawn once more,
// stretched so that those lines fall on the last device pixels the memo covers, beyond the
// frame's own lines.
class Memo final : public QPlainTextEdit {
public:
  using QPlainTextEdit::QPlainTextEdit;

protected:
  bool event(QEvent* event) override {
    const bool handled = QPlainTextEdit::event(event);
    if (event->type() == QEvent::Paint) DrawFrameToTheLastDevicePixels();
    return handled;
  }

private:
  void DrawFrameToTheLastDevicePixels() {
    const qreal factor = devicePixelRatioF();
    if (factor <= 1 || frameWidth() == 0 || width() < 2 || height() < 2) return;
    // The last device column and row the memo covers in its window, in its own logical pixels:
    // at their start and at their middle, since the style's lines may round either way there;
    // drawn at both, the lines also meet in the corner.
    const QPoint at = mapTo(window(), QPoint(0, 0));
    const auto last = [factor](int start, int length, qreal into) {
      return (static_cast<qreal>(std::lround((start + length) * factor)) - into) / factor - start;
    };
    QPainterPath beyond;
    beyond.addRect(rect());
    QPainterPath drawn;
    drawn.addRect(QRectF(0, 0, width() - 1, height() - 1));
    QPainter painter(this);
    painter.setClipPath(beyond.subtracted(drawn));
    for (const qreal into : {1.0, 0.5}) {
      painter.save();
      painter.scale(last(at.x(), width(), into) / (width() - 1),
                    last(at.y(), height(), into) / (height() - 1));
      drawFrame(&painter);
      painter.restore();
    }
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Text added to memos

void MemoAppends::Watch(QPlainTextEdit* memo) {
  memo->installEventFilter(this);
  memo->viewport()->installEventFilter(this);
  QObject::connect(memo, &QObject::destroyed, this, [this, memo] { FPending.remove(memo); });
}

void MemoAppends::Add(QPlainTextEdit* memo, const QString& text) {
  auto it = FPending.find(memo);
  if (it != FPending.end()) {
    it.value() += text;
    return;
  }
  FPending.insert(memo, text);
  // Dropped by Qt if the memo goes first. Work of ours outside any handler: a failure goes
  // to the error box as theirs do.
  QMetaObject::invokeMethod(
      memo, [this, memo] { Dispatch([&] { Flush(memo); }); }, Qt::QueuedConnection);
}

const QString* MemoAppends::Pending(QPlainTextEdit* memo) const {
  auto it = FPending.constFind(memo);
  return it == FPending.cend() ? nullptr : &it.value();
}

void MemoAppends::Flush(QPlainTextEdit* memo) {
  auto it = FPending.find(memo);
  if (it == FPending.end()) return;
  const QString text = std::move(it.value());
  FPending.erase(it);
  QTextDocument* doc = memo->document();
  // Appended lines are not the user's edits: they stay out of the undo history.
  doc->setUndoRedoEnabled(false);
  QTextCursor cursor(doc);
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
  doc->setUndoRedoEnabled(true);
  memo->setTextCursor(cursor);
  memo->ensureCursorVisible();
}

bool MemoAppends::eventFilter(QObject* watched, QEvent*) {
  if (FPending.isEmpty()) return false;
  auto* memo = qobject_cast<QPlainTextEdit*>(watched);
  if (!memo && watched->parent()) memo = qobject_cast<QPlainTextEdit*>(watched->parent());
  if (memo) Dispatch([&] { Flush(memo); });
  return false;
}

// ---------------------------------------------------------------------------------------------
// Controls

namespace {

class QtControls final : public ws::Controls {
public:
  // Each kind of native control keeps its text its own way; a window shows it as its caption.
  void SetText(Handle h, const String& text) override {
    QWidget* widget = WidgetOf(h);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
      Backend().Appends().Flush(memo);
      memo->setPlainText(ToQtLines(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      button->setText(ToQString(text));
    } else {
      widget->setWindowTitle(ToQString(text));
    }
  }

  String Text(Handle h) override {
    QWidget* widget = WidgetOf(h);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
      Backend().Appends().Flush(memo);
      return CrLfLineBreaks(FromQString(memo->toPlainText()));
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return FromQString(button->text());
    return FromQString(widget->windowTitle());
  }

  Handle CreateControl(ControlKind kind, TWinControl* control, Handle parent) override {
    QWidget* widget = nullptr;
    switch (kind) {
      case ControlKind::Memo: {
        // Qt's text control lays out an empty document in the application's font while it is
        // made, and only then takes the memo's own. Made while the application's font is the
        // memo's, it loads only the font it shows; the application's font, which only boxes and
        // menus use, is looked up when one of them first opens, not before the first paint.
        const QFont applicationFont = QApplication::font();
        const QFont memoFont = WidgetOf(parent)->font();
        const bool lend = memoFont != applicationFont;
        if (lend) QGuiApplication::setFont(memoFont);
        auto* memo = new Memo(WidgetOf(parent));
        if (lend) QGuiApplication::setFont(applicationFont);
        memo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        widget = memo;
        break;
      }
      case ControlKind::Button: {
        auto* button = new QPushButton(WidgetOf(parent));
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(button, &QPushButton::clicked, button,
                         [control] { events::Click(control); });
        widget = button;
        break;
      }
    }
    ShowWithParent(widget);
    Backend().Bridge().Watch(widget, control);
    // Installed after the bridge, so it sees every event first.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) Backend().Appends().Watch(memo);
    return HandleOf(widget);
  }

  String MemoTail(Handle h) override {
    // The text's last two characters; the core's line breaks are "\r\n". Text still waiting
    // comes after the document's, so where two characters wait the document is not read. Asked
    // once per line a report adds, so nothing here allocates.
    QPlainTextEdit* memo = MemoOf(h);
    const QString* pending = Backend().Appends().Pending(memo);
    const QStringView waiting = pending ? QStringView(*pending).right(2) : QStringView();
    String tail;
    if (waiting.size() < 2) {
      // The document's last characters, its final block's end not counted.
      const QTextDocument* doc = memo->document();
      for (int i = std::max(0, doc->characterCount() - 3); i < doc->characterCount() - 1; ++i)
        tail += static_cast<char16_t>(doc->characterAt(i).unicode());
    }
    tail.append(reinterpret_cast<const char16_t*>(waiting.utf16()),
                static_cast<size_t>(waiting.size()));
    if (tail.size() > 2) tail.erase(0, tail.size() - 2);
    const String core = CrLfLineBreaks(tail);
    return core.size() > 2 ? core.substr(core.size() - 2) : core;
  }

  void MemoAppend(Handle h, const String& text) override {
    Backend().Appends().Add(MemoOf(h), ToQtLines(text));
  }

  void MemoSetCaret(Handle h, int position) override {
    QPlainTextEdit* memo = MemoOf(h);
    Backend().Appends().Flush(memo);
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(position);
    memo->setTextCursor(cursor);
  }
};

}  // namespace

ws::Controls& ControlsPart() {
  static QtControls part;
  return part;
}

}  // namespace forms::qt
