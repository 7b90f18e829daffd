// The floor for Orvex's start-up: the same main window (a text area and four buttons, placed
// as Orvex places them) made with Qt Widgets alone, without the class library.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Form1"));
  window.resize(447, 201);
  auto* memo = new QPlainTextEdit(QStringLiteral("Memo1"), &window);
  memo->setGeometry(0, 0, 281, 201);
  const struct {
    const char* caption;
    int left, top, width;
  } buttons[] = {{"Button1", 320, 24, 89},
                 {"Button2", 320, 64, 89},
                 {"Button3", 320, 128, 89},
                 {"Button4", 320, 159, 75}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(QString::fromLatin1(b.caption), &window);
    button->setGeometry(b.left, b.top, b.width, 25);
  }
  window.show();
  return app.exec();
}
