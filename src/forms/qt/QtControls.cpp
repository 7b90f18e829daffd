// The memo and the button, and the texts of every widget.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

#include "QtWidgetSet.h"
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

// The characters with which QTextCursor::insertText ends a block (U+FDD0 and U+FDD1 are
// Qt's frame markers).
bool EndsBlock(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == u'\xfdd0' ||
         c == u'\xfdd1';
}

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
  // Dropped by Qt if the memo goes first.
  QMetaObject::invokeMethod(
      memo, [this, memo] { Flush(memo); }, Qt::QueuedConnection);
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
  if (memo) Flush(memo);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Controls

Handle QtWidgetSet::CreateMemo(TWinControl* control, Handle parent) {
  auto* memo = new QPlainTextEdit(WidgetOf(parent));
  memo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ShowWithParent(memo);
  FBridge.Watch(memo, control);
  // Installed after the bridge, so it sees every event first.
  FMemoAppends.Watch(memo);
  return HandleOf(memo);
}

Handle QtWidgetSet::CreateButton(TWinControl* control, Handle parent) {
  auto* button = new QPushButton(WidgetOf(parent));
  button->setAutoDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  ShowWithParent(button);
  QObject::connect(button, &QPushButton::clicked, button, [control] { events::Click(control); });
  FBridge.Watch(button, control);
  return HandleOf(button);
}

void QtWidgetSet::SetText(Handle handle, const String& text) {
  QWidget* widget = WidgetOf(handle);
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
    FMemoAppends.Flush(memo);
    memo->setPlainText(ToQtLines(text));
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(ToQString(text));
  } else {
    widget->setWindowTitle(ToQString(text));
  }
}

String QtWidgetSet::GetText(Handle handle) {
  QWidget* widget = WidgetOf(handle);
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
    FMemoAppends.Flush(memo);
    QString s = memo->toPlainText();
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return FromQString(s);
  }
  if (auto* button = qobject_cast<QPushButton*>(widget)) return FromQString(button->text());
  return FromQString(widget->windowTitle());
}

bool QtWidgetSet::MemoEmptyOrEndsInLineBreak(Handle h) {
  // Text still waiting is not empty, and the memo's text will end as it ends.
  const QString* pending = FMemoAppends.Pending(MemoOf(h));
  if (pending && !pending->isEmpty()) return EndsBlock(pending->back());
  const QTextDocument* doc = MemoOf(h)->document();
  return doc->isEmpty() || (doc->blockCount() > 1 && doc->lastBlock().length() == 1);
}

void QtWidgetSet::MemoAppend(Handle h, const String& text) {
  FMemoAppends.Add(MemoOf(h), ToQtLines(text));
}

void QtWidgetSet::MemoSetCaret(Handle h, int position) {
  QPlainTextEdit* memo = MemoOf(h);
  FMemoAppends.Flush(memo);
  QTextCursor cursor = memo->textCursor();
  cursor.setPosition(position);
  memo->setTextCursor(cursor);
}

}  // namespace forms::qt
