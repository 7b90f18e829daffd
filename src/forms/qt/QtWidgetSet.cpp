// The application: Qt's application object made and taken down, and text conversions.
#include "QtWidgetSet.h"

#include <QApplication>
#include <QGuiApplication>

#include "Platform.h"

namespace forms {

WidgetSet& BackendWidgetSet() {
  static WidgetSet widgetSet{qt::LoopPart(),         qt::WindowsPart(),  qt::ControlsPart(),
                             qt::BoxesPart(),        qt::MonitorsPart(), qt::FontsPart(),
                             qt::AccessibilityPart()};
  return widgetSet;
}

namespace qt {

namespace {

// Qt wants argc and argv alive as long as the application; the program reads no command
// line, so only the executable's path is passed.
int gArgc = 1;
std::string gArg0;
char* gArgv[] = {nullptr, nullptr};

}  // namespace

QString ToQString(const String& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QtWidgetSet& Backend() {
  static QtWidgetSet backend;
  return backend;
}

String FromQString(const QString& text) {
  return String(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

void QtWidgetSet::Initialize() {
  if (FApp) return;
  gArg0 = ToUtf8(platform::ExecutablePath());
  gArgv[0] = gArg0.data();
  // Forms get their system window at construction; their owner's controls stay alien.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  FApp = new Application(gArgc, gArgv);
  QApplication::setQuitOnLastWindowClosed(false);
  AddFallbackFace();
  SetProgramIcon();
  InstallAccessibility();
  // The desktop entry of the same id tells the desktop which program the windows belong to.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.orvex.Orvex"));
  HandleEndSignals();
}

void QtWidgetSet::Finalize() {
  StopHandlingEndSignals();
  ReleaseFonts();
  delete FApp;
  FApp = nullptr;
}

}  // namespace qt
}  // namespace forms
