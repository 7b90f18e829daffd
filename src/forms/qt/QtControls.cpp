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

QPlainTextEdit* MemoOf(Handle h) { return static_cast<QPlainTextEdit*>(WidgetOf(h)); }

}  // namespace

Handle QtWidgetSet::CreateMemo(TWinControl* control, Handle parent) {
  auto* memo = new QPlainTextEdit(WidgetOf(parent));
  memo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->show();
  FBridge.Watch(memo, control);
  return HandleOf(memo);
}

Handle QtWidgetSet::CreateButton(TWinControl* control, Handle parent) {
  auto* button = new QPushButton(WidgetOf(parent));
  button->setAutoDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  button->show();
  QObject::connect(button, &QPushButton::clicked, button, [control] { events::Click(control); });
  FBridge.Watch(button, control);
  return HandleOf(button);
}

void QtWidgetSet::SetText(Handle handle, const String& text) {
  QWidget* widget = WidgetOf(handle);
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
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
    QString s = memo->toPlainText();
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return FromQString(s);
  }
  if (auto* button = qobject_cast<QPushButton*>(widget)) return FromQString(button->text());
  return FromQString(widget->windowTitle());
}

bool QtWidgetSet::MemoEmptyOrEndsInLineBreak(Handle h) {
  const QTextDocument* doc = MemoOf(h)->document();
  return doc->isEmpty() || (doc->blockCount() > 1 && doc->lastBlock().length() == 1);
}

void QtWidgetSet::MemoAppend(Handle h, const String& text) {
  QPlainTextEdit* memo = MemoOf(h);
  QTextDocument* doc = memo->document();
  // Appended lines are not the user's edits: they stay out of the undo history.
  doc->setUndoRedoEnabled(false);
  QTextCursor cursor(doc);
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(ToQtLines(text));
  doc->setUndoRedoEnabled(true);
  memo->setTextCursor(cursor);
  memo->ensureCursorVisible();
}

void QtWidgetSet::MemoSetCaret(Handle h, int position) {
  QPlainTextEdit* memo = MemoOf(h);
  QTextCursor cursor = memo->textCursor();
  cursor.setPosition(position);
  memo->setTextCursor(cursor);
}

}  // namespace forms::qt
