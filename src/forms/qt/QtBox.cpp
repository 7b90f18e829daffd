// Modal boxes as QMessageBoxes, placed and copied as the core says.
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "QtWidgetSet.h"
#include "WidgetSetEvents.h"

namespace forms::qt {

namespace {

class Box : public QMessageBox {
public:
  Box(const BoxSpec& spec, QWidget* owner) : QMessageBox(owner), FSpec(spec) {}

protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // settles the box's size
    const TPoint p = FSpec.Place({width(), height()});
    move(p.X, p.Y);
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
  const BoxSpec& FSpec;
};

}  // namespace

int QtWidgetSet::ShowBox(const BoxSpec& spec) {
  Initialize();  // a failure at start-up may be reported before anything else ran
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
  box.exec();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  return 0;
}

}  // namespace forms::qt
