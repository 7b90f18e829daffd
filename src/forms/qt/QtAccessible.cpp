// What assistive technology (a screen reader, through AT-SPI) reads of the program: forms as
// frames named by their captions, boxes as modal alerts, and the names the core gives controls
// that show no caption of their own.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>

#include "QtWidgetSet.h"

namespace forms::qt {

namespace {

// A window of the given role, named by its caption as Qt names windows, and modal while it
// blocks the program's other windows: Qt's interface for widgets never reports modality.
class WindowAccessible : public QAccessibleWidget {
public:
  WindowAccessible(QWidget* window, QAccessible::Role role) : QAccessibleWidget(window, role) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.modal = widget()->isModal();
    return state;
  }
};

// A box: the alert Qt makes of a QMessageBox, whose value is the box's text as in Qt's own
// interface for it, and modal.
class BoxAccessible : public WindowAccessible {
public:
  explicit BoxAccessible(QMessageBox* box) : WindowAccessible(box, QAccessible::AlertMessage) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return static_cast<QMessageBox*>(widget())->text();
    return WindowAccessible::text(t);
  }
};

// The label holding a box's text, readable through the text interface as well as by its
// name: clients that read text (dogtail, a braille display) find it there. Qt's own interface
// for labels offers their text as a name only.
class BoxTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  explicit BoxTextAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return Text();
    return QAccessibleWidget::text(t);
  }

  // Read-only text with no caret and no selection.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override { return Text().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Text().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

private:
  QString Text() const { return static_cast<QLabel*>(widget())->text(); }
};

// Asked before Qt's own factory, class by class from the most derived. A form's window is a
// plain top-level QWidget, which Qt presents as a filler, a mere grouping that screen readers
// do not announce as a window: it is a frame here.
QAccessibleInterface* OwnInterface(const QString& className, QObject* object) {
  if (!object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (className == u"QLabel" && object->objectName() == u"qt_msgbox_label" &&
      qobject_cast<QMessageBox*>(widget->window()))
    return new BoxTextAccessible(static_cast<QLabel*>(widget));
  if (!widget->isWindow()) return nullptr;
  if (className == u"QWidget" && Backend().Bridge().ControlOf(widget))
    return new WindowAccessible(widget, QAccessible::Window);
  if (className == u"QMessageBox") return new BoxAccessible(static_cast<QMessageBox*>(widget));
  return nullptr;
}

}  // namespace

void QtWidgetSet::InstallAccessibility() {
  QAccessible::installFactory(OwnInterface);
  QAccessible::isActive();  // makes the platform's bridge now (see Initialize)
}

namespace {

class QtAccessibility final : public ws::Accessibility {
public:
  void SetAccessibleName(Handle control, const String& name) override {
    WidgetOf(control)->setAccessibleName(ToQString(name));
  }
};

}  // namespace

ws::Accessibility& AccessibilityPart() {
  static QtAccessibility part;
  return part;
}

}  // namespace forms::qt
