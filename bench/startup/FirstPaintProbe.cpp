// Preloaded into a Qt program (LD_PRELOAD) to end it as soon as its first top-level window has
// been painted, so that the time from exec to exit is the time to the first painted window.
// With ORVEX_PROBE_AT=mapped it ends the program instead when the window system first reports
// a top-level window on screen (on X11: mapped by the window manager and exposed), before any
// painting. The same probe goes into Orvex and into the bare program, neither of which knows
// about it.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <cstring>

namespace {

class FirstPaintProbe : public QObject {
public:
  explicit FirstPaintProbe(bool atMapped) : atMapped_(atMapped) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (fired_) return false;
    if (atMapped_) {
      auto* window = qobject_cast<QWindow*>(watched);
      if (event->type() == QEvent::Expose && window && window->isTopLevel() && window->isExposed())
        std::_Exit(0);
    } else if (event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && widget->isWindow()) {
        fired_ = true;
        // The window's own paint event comes before its children's and before the flush
        // to the screen; a zero timer runs once all of that is done.
        QTimer::singleShot(0, [] { std::_Exit(0); });
      }
    }
    return false;
  }

private:
  bool atMapped_;
  bool fired_ = false;
};

void InstallProbe() {
  const char* at = std::getenv("ORVEX_PROBE_AT");
  qApp->installEventFilter(new FirstPaintProbe(at && std::strcmp(at, "mapped") == 0));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
