// Screens as the core's monitors, and windows kept at their size in Qt's pixels when they
// move to a screen of another scale factor.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "Dispatch.h"
#include "QtWidgetSet.h"
#include "QtX11.h"

namespace forms::qt {

namespace {

MonitorInfo InfoOf(const QScreen* screen) {
  // Qt lays out in device-independent pixels and scales per screen itself, so every
  // monitor is at the designed 96 pixels per inch from the core's point of view.
  return {ToTRect(screen->geometry()), ToTRect(screen->availableGeometry()), 96,
          screen == QGuiApplication::primaryScreen()};
}

}  // namespace

void ScreenFollower::Watch(QWidget* window) {
  QWindow* handle = window->windowHandle();
  if (!handle || QGuiApplication::platformName() != u"xcb") return;
  FFactors.insert(window, handle->devicePixelRatio());
  connect(handle, &QWindow::screenChanged, this, [this, window](QScreen* screen) {
    // Work of ours outside any handler: a failure goes to the error box as theirs do.
    Dispatch([&] { ScreenChanged(window, screen); });
  });
}

void ScreenFollower::Unwatch(QWidget* window) {
  if (!FFactors.remove(window)) return;
  if (QWindow* handle = window->windowHandle()) handle->disconnect(this);
}

void ScreenFollower::ScreenChanged(QWidget* window, QScreen* screen) {
  if (!screen) return;
  QWindow* handle = window->windowHandle();
  const double before = FFactors.value(window, 1.0);
  const double after = screen->devicePixelRatio();
  FFactors.insert(window, after);
  constexpr Qt::WindowStates kSizedBySystem =
      Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
  // Until the window is on screen, the window manager's reparenting reports passing
  // positions (0,0 in the frame, say) that Qt takes for moves to other screens.
  if (FPlacing > 0 || after == before || !handle->isExposed() ||
      (window->windowState() & kSizedBySystem))
    return;
  // The size the window has on the X server. Qt's own figure for it is already converted at
  // the new factor, and rounded.
  const QSize device = x11::ServerSize(window);
  if (!device.isValid()) return;
  // The window grows or shrinks from its top left corner, unless that takes its centre off
  // the new screen: Qt would then move it back, and a window dragged over the border would
  // flip between the two. Then it keeps its centre, which is on the new screen.
  QRect bounds(handle->position(),
               QSize(qRound(device.width() / before), qRound(device.height() / before)));
  if (!screen->geometry().contains(bounds.center())) bounds.moveCenter(handle->geometry().center());
  handle->setGeometry(bounds);
}

namespace {

class QtMonitors final : public ws::Monitors {
public:
  std::vector<MonitorInfo> All() override {
    std::vector<MonitorInfo> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) monitors.push_back(InfoOf(screen));
    return monitors;
  }

  MonitorInfo MonitorOf(Handle window) override { return InfoOf(WidgetOf(window)->screen()); }
};

}  // namespace

ws::Monitors& MonitorsPart() {
  static QtMonitors part;
  return part;
}

}  // namespace forms::qt
