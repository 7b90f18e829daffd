// Preloaded into a Qt program (LD_PRELOAD) to end it as soon as its first top-level window has
// been painted, so that the time from exec to exit is the time to the first painted window.
// The same probe goes into Orvex and into the bare program, neither of which knows about it.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

class FirstPaintProbe : public QObject {
protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !fired_) {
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
  bool fired_ = false;
};

void InstallProbe() { qApp->installEventFilter(new FirstPaintProbe); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
