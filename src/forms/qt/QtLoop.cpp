// Tasks posted to the event loop, the loop itself, and the termination signals and quit
// requests it turns into the program's end.
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "QtWidgetSet.h"
#include "WidgetSetEvents.h"

namespace forms::qt {

namespace {

// SIGTERM (a session ending, a service manager) and SIGINT (Ctrl+C in a terminal) end the
// program as closing its main window does. The handler only writes a byte into a pipe; the
// event loop reads it and asks the core.
int gEndPipe[2] = {-1, -1};

void OnEndSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(gEndPipe[1], &byte, 1);
}

}  // namespace

// The desktop's own request to quit reaches the application as a Quit event: the session
// manager's "die" as a session ends, a platform's quit command. Qt would close every window in
// turn, running each one's close handler; the program ends as when its main window is closed.
// Taken in the application's own event handler: a filter on the application would be asked
// about every event of every object.
bool Application::event(QEvent* event) {
  if (event->type() != QEvent::Quit) return QApplication::event(event);
  events::EndRequest();
  return true;
}

void QtWidgetSet::HandleEndSignals() {
  if (::pipe2(gEndPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gEndPipe[0], QSocketNotifier::Read, FApp);
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char byte;
    while (::read(gEndPipe[0], &byte, 1) > 0) {
    }
    events::EndRequest();
  });
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // A signal ignored when the program started stays ignored: a shell ignores SIGINT for the
  // jobs it starts in the background, and nohup and service managers may do the same.
  for (const int signal : {SIGTERM, SIGINT}) {
    struct sigaction before {};
    if (sigaction(signal, &action, &before) == 0 && before.sa_handler == SIG_IGN)
      sigaction(signal, &before, nullptr);
  }
}

void QtWidgetSet::StopHandlingEndSignals() {
  if (gEndPipe[0] < 0) return;
  for (const int signal : {SIGTERM, SIGINT}) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == OnEndSignal)
      std::signal(signal, SIG_DFL);
  }
  ::close(gEndPipe[0]);
  ::close(gEndPipe[1]);
  gEndPipe[0] = gEndPipe[1] = -1;
}

namespace {

class QtLoop final : public ws::Loop {
public:
  void Initialize() override { Backend().Initialize(); }

  void Finalize() override { Backend().Finalize(); }

  void PostTask(std::function<void()> task) override {
    QMetaObject::invokeMethod(Backend().App(), std::move(task), Qt::QueuedConnection);
  }

  void RunLoop() override {
    // Qt forgets an exit asked for while no loop runs: a loop asked to end before it started
    // does not start.
    if (!FQuitAsked) QApplication::exec();
    FQuitAsked = false;
  }

  void QuitLoop() override {
    FQuitAsked = true;
    QCoreApplication::exit(0);
  }

  bool HandlePending() override {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !FQuitAsked;
  }

private:
  bool FQuitAsked = false;
};

}  // namespace

ws::Loop& LoopPart() {
  static QtLoop part;
  return part;
}

}  // namespace forms::qt
