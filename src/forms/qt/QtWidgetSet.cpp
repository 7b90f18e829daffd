// The application: Qt's application object made and taken down, and text conversions.
#include "QtWidgetSet.h"

#include <QApplication>
#include <QGuiApplication>
#include <QThread>

#include <cstdlib>
#include <memory>

#include "Platform.h"
#include "Rules.h"
#include "SysUtils.h"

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
// line, so only the first argument is passed: the program's title. Qt names the application
// by it and shows that name in place of an empty window title; with the executable's own
// name there, a box captioned with an empty title (a program named ".hidden") would show
// ".hidden". The executable's path Qt reads from the system.
int gArgc = 1;
std::string gArg0;
char* gArgv[] = {nullptr, nullptr};

// Whether a thread can be started now, with the stack Qt gives its own: one is started and
// awaited. QThread::start leaves a thread it could not start neither running nor finished. The
// thread allocates, so that the C library gives it a heap of its own; the heap outlives it and
// is handed to the next thread started, Qt's, which then needs none made for it.
bool ThreadStarts() {
  const std::unique_ptr<QThread> probe(QThread::create([] {
    void* volatile block = std::malloc(64);
    std::free(block);
  }));
  probe->start();
  const bool started = probe->isRunning() || probe->isFinished();
  probe->wait();
  return started;
}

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
  gArg0 = ToUtf8(TitleFromFileName(platform::ExecutableFileName(), platform::LowerCase));
  gArgv[0] = gArg0.data();
  // Forms get their system window at construction; their owner's controls stay alien.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  FApp = new Application(gArgc, gArgv);
  // Qt serves screen readers through a bridge that reaches the session bus from a thread of
  // its own, started when the first widget asks whether accessibility is on. Where no thread
  // can be started (the address space or the threads allowed used up), Qt waits for that one
  // for ever, deaf to signals, and so would any window shown after. The start fails here as
  // out of memory instead; otherwise the bridge is made at once (InstallAccessibility), in the
  // room the probe found.
  if (!ThreadStarts()) {
    FCanShowWindows = false;
    throw EOutOfMemory();
  }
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
