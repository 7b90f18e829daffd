// What assistive technology (a screen reader, through AT-SPI) reads of the program: forms as
// frames named by their captions, boxes as modal alerts, and the names the core gives controls
// that show no caption of their own.
#include <QAccessible>
#include <QAccessibleWidget>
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

// Asked before Qt's own factory, class by class from the most derived. A form's window is a
// plain top-level QWidget, which Qt presents as a filler, a mere grouping that screen readers
// do not announce as a window: it is a frame here.
QAccessibleInterface* WindowInterface(const QString& className, QObject* object) {
  if (!object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (!widget->isWindow()) return nullptr;
  if (className == u"QWidget" &&
      static_cast<QtWidgetSet&>(BackendWidgetSet()).Bridge().ControlOf(widget))
    return new WindowAccessible(widget, QAccessible::Window);
  if (className == u"QMessageBox") return new BoxAccessible(static_cast<QMessageBox*>(widget));
  return nullptr;
}

}  // namespace

void QtWidgetSet::InstallAccessibility() { QAccessible::installFactory(WindowInterface); }

void QtWidgetSet::SetAccessibleName(Handle control, const String& name) {
  WidgetOf(control)->setAccessibleName(ToQString(name));
}

}  // namespace forms::qt
