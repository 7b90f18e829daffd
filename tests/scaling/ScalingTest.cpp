// Scaling on a real X server: at each scale factor the program's windows, controls and text
// are their designed size times the factor, read in device pixels from the real windows; and a
// window moved to a screen with another factor takes that screen's size.
//
// Whole pixels, as Qt makes them and as these tables expect them:
// - a window's client area is an X window of its own, each side's designed length times the
//   factor, rounded half up; at 1.5 Qt 6.4 also declares a resize increment of 2 device pixels
//   (one logical pixel, scaled and rounded), which the window manager keeps the size to, so an
//   odd result goes down to the even one below (447 x 1.5 = 670.5 -> 671 -> 670);
// - a control has no X window: Qt fills its rectangle with each edge at the designed position
//   times the factor, rounded half up, so its device rectangle is read edge by edge (Button4
//   at 1.5: top 238.5 -> 239, bottom 276, so 37 high where the other buttons are 38);
// - text is laid out at the exact scaled size (11 px designed is 16.5 px at 1.5).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Forms.h"
#include "QtWidgetSet.h"
#include "Unit1.h"
#include "Unit2.h"
#include "ProgramStart.h"

using forms::qt::WidgetOf;

namespace {

QWidget* W(TWinControl* control) { return WidgetOf(control->Handle()); }

xcb_connection_t* X() {
  return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The window's client area as the X server has it: device pixels, position on the root.
QRect XClientArea(QWidget* window) {
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(X(), xcb_get_geometry(X(), id), nullptr);
  if (!g) return {};
  xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
      X(), xcb_translate_coordinates(X(), id, g->root, 0, 0), nullptr);
  const QRect r(t ? t->dst_x : 0, t ? t->dst_y : 0, g->width, g->height);
  free(t);
  free(g);
  return r;
}

// Moves the window's frame as the window manager does when the user drags it.
void XMoveTo(QWidget* window, QPoint devicePos) {
  const auto id = static_cast<xcb_window_t>(window->winId());
  const uint32_t values[] = {static_cast<uint32_t>(devicePos.x()),
                             static_cast<uint32_t>(devicePos.y())};
  xcb_configure_window(X(), id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
  xcb_flush(X());
}

// A control's rectangle in its window's device pixels: each edge rounded half up.
QRect DeviceRect(QWidget* control) {
  const double f = control->devicePixelRatioF();
  const QRect r = control->geometry();
  auto edge = [f](int v) { return static_cast<int>(std::floor(v * f + 0.5)); };
  const int left = edge(r.left()), top = edge(r.top());
  return {left, top, edge(r.left() + r.width()) - left, edge(r.top() + r.height()) - top};
}

// A screen's area in device pixels; Qt keeps each screen's top left corner as it is and
// scales its size.
QRect DeviceGeometry(const QScreen* screen) {
  return {screen->geometry().topLeft(), screen->geometry().size() * screen->devicePixelRatio()};
}

double DeviceFontPixels(QWidget* widget) {
  return widget->font().pixelSize() * widget->devicePixelRatioF();
}

// Runs the loop until the condition holds or a minute has passed (a loaded machine is slow);
// the caller says what it awaited when this returns false.
bool WaitFor(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > 60000) return false;
    QTest::qWait(20);
  }
  return true;
}

class Program : public ::testing::Test {
protected:
  void SetUp() override {
    testing_support::StartProgram();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(Form1), 60000)) << "Form1 never exposed";
  }

  void TearDown() override { Application->DestroyComponents(); }

  // Opens a secondary window with Button3, as a click does, and returns it.
  static TForm2* OpenSecondary() {
    QWidget* button = W(Form1->Button3);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    EXPECT_TRUE(WaitFor([] { return Form2 && W(Form2)->isVisible(); })) << "no Form2 shown";
    if (Form2) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(W(Form2), 60000)) << "Form2 never exposed";
    }
    return Form2;
  }
};

// What a person sees at one factor, in device pixels.
struct ScaledForm {
  double Factor;
  QSize MainClient;
  QRect Memo1, Button1, Button2, Button3, Button4;
  QSize SecondaryClient;
  QRect SecondaryButton1;
  double FontPixels;
};

const ScaledForm kScaled[] = {
    {1.0,
     {447, 201},
     {0, 0, 281, 201},
     {320, 24, 89, 25},
     {320, 64, 89, 25},
     {320, 128, 89, 25},
     {320, 159, 75, 25},
     {349, 177},
     {168, 56, 75, 25},
     11.0},
    {1.5,
     {670, 302},
     {0, 0, 422, 302},
     {480, 36, 134, 38},
     {480, 96, 134, 38},
     {480, 192, 134, 38},
     {480, 239, 113, 37},
     {524, 266},
     {252, 84, 113, 38},
     16.5},
    {2.0,
     {894, 402},
     {0, 0, 562, 402},
     {640, 48, 178, 50},
     {640, 128, 178, 50},
     {640, 256, 178, 50},
     {640, 318, 150, 50},
     {698, 354},
     {336, 112, 150, 50},
     22.0},
};

// The row for the factor this process runs at (QT_SCALE_FACTOR, set by the test's command).
const ScaledForm* RowForThisRun() {
  const double factor = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                            : 1.0;
  for (const ScaledForm& row : kScaled)
    if (row.Factor == factor) return &row;
  return nullptr;
}

using Scaling = Program;

TEST_F(Scaling, WindowsControlsAndTextAreTheDesignedSizeTimesTheFactor) {
  const ScaledForm* row = RowForThisRun();
  ASSERT_NE(row, nullptr) << "no table row for QT_SCALE_FACTOR="
                          << qEnvironmentVariable("QT_SCALE_FACTOR").toStdString();
  SCOPED_TRACE("scale factor " + std::to_string(row->Factor));
  ASSERT_EQ(W(Form1)->devicePixelRatioF(), row->Factor);

  EXPECT_EQ(XClientArea(W(Form1)).size(), row->MainClient);
  const std::pair<TWinControl*, QRect> controls[] = {{Form1->Memo1, row->Memo1},
                                                     {Form1->Button1, row->Button1},
                                                     {Form1->Button2, row->Button2},
                                                     {Form1->Button3, row->Button3},
                                                     {Form1->Button4, row->Button4}};
  for (const auto& [control, expected] : controls) {
    SCOPED_TRACE(forms::qt::ToQString(control->Name()).toStdString());
    EXPECT_EQ(DeviceRect(W(control)), expected);
    EXPECT_EQ(DeviceFontPixels(W(control)), row->FontPixels);
  }

  TForm2* secondary = OpenSecondary();
  ASSERT_NE(secondary, nullptr);
  EXPECT_EQ(XClientArea(W(secondary)).size(), row->SecondaryClient);
  EXPECT_EQ(DeviceRect(W(secondary->Button1)), row->SecondaryButton1);
  EXPECT_EQ(DeviceFontPixels(W(secondary->Button1)), row->FontPixels);
}

// The memo fills the client area's height down to its last row of device pixels, at whole and
// fractional factors alike: the form's colour shows nowhere beneath it. Read from the screen,
// once the memo has been drawn.
TEST_F(Scaling, TheMemoReachesTheLastRowOfTheClientArea) {
  SCOPED_TRACE("scale factor " + qEnvironmentVariable("QT_SCALE_FACTOR", "1").toStdString());
  QWidget* form = W(Form1);
  const QRect memo = DeviceRect(W(Form1->Memo1));
  const int height = XClientArea(form).height();
  QImage shot;
  QRgb face = 0;
  auto drawn = [&] {
    shot = form->screen()->grabWindow(form->winId()).toImage();
    if (shot.height() != height || shot.width() <= memo.right() + 8) return false;
    face = shot.pixel(memo.right() + 8, height / 2);  // between the memo and the buttons
    return shot.pixel(memo.center().x(), height / 2) != face;
  };
  ASSERT_TRUE(WaitFor(drawn)) << "the memo drawn in a client area " << height
                              << " device pixels high";
  for (int x : {memo.left() + 8, memo.center().x(), memo.right() - 8})
    EXPECT_NE(shot.pixel(x, height - 1), face)
        << "the form's colour at " << x << "," << height - 1 << ", the client area's last row"
        << " (the memo's device rectangle " << memo.x() << "," << memo.y() << " " << memo.width()
        << "x" << memo.height() << "); from three rows up: " << std::hex
        << shot.pixel(x, height - 4) << " " << shot.pixel(x, height - 3) << " "
        << shot.pixel(x, height - 2) << " " << shot.pixel(x, height - 1) << ", the form's " << face;
}

// Two screens side by side, the second at twice the first's factor (QT_SCREEN_SCALE_FACTORS
// "1;2"): moving a window across makes it take the other screen's size, and back again.
using TwoScreens = Program;

TEST_F(TwoScreens, AWindowMovedToTheOtherScreenTakesThatScreensSize) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2);
  ASSERT_EQ(screens[0]->devicePixelRatio(), 1.0);
  ASSERT_EQ(screens[1]->devicePixelRatio(), 2.0);
  // The screens' device areas: the second begins where the first ends.
  const QRect first = DeviceGeometry(screens[0]);
  const QRect second = DeviceGeometry(screens[1]);
  ASSERT_EQ(second.left(), first.right() + 1);

  QWidget* main = W(Form1);
  ASSERT_EQ(main->screen(), screens[0]);
  EXPECT_EQ(XClientArea(main).size(), QSize(447, 201));

  XMoveTo(main, second.topLeft() + QPoint(100, 100));
  ASSERT_TRUE(WaitFor([&] { return main->screen() == screens[1]; })) << "never reached screen 2";
  ASSERT_TRUE(WaitFor([&] { return XClientArea(main).size() == QSize(894, 402); }))
      << "client area on screen 2: " << XClientArea(main).width() << "x"
      << XClientArea(main).height();
  EXPECT_TRUE(second.contains(XClientArea(main).topLeft()));
  EXPECT_EQ(DeviceRect(W(Form1->Button4)), QRect(640, 318, 150, 50));
  EXPECT_EQ(DeviceFontPixels(W(Form1->Button4)), 22.0);

  // A secondary window opened from there appears on that screen, at its size.
  TForm2* secondary = OpenSecondary();
  ASSERT_NE(secondary, nullptr);
  EXPECT_TRUE(WaitFor([&] { return W(secondary)->screen() == screens[1]; }));
  EXPECT_EQ(XClientArea(W(secondary)).size(), QSize(698, 354));
  EXPECT_EQ(DeviceRect(W(secondary->Button1)), QRect(336, 112, 150, 50));

  XMoveTo(main, first.topLeft() + QPoint(100, 100));
  ASSERT_TRUE(WaitFor([&] { return main->screen() == screens[0]; })) << "never came back";
  ASSERT_TRUE(WaitFor([&] { return XClientArea(main).size() == QSize(447, 201); }))
      << "client area back on screen 1: " << XClientArea(main).width() << "x"
      << XClientArea(main).height();
  EXPECT_EQ(DeviceRect(W(Form1->Button4)), QRect(320, 159, 75, 25));
  EXPECT_EQ(DeviceFontPixels(W(Form1->Button4)), 11.0);
}

// The same screens the other way round (QT_SCREEN_SCALE_FACTORS "2;1", the left one at 2):
// a window dragged left over the border, its centre just over it, grows there. Grown to the
// right from its top left corner, its centre would be back on the right screen, where it
// would shrink again; it grows around its centre instead and stays on the left screen.
using TwoScreensReversed = Program;

TEST_F(TwoScreensReversed, AWindowDraggedOverTheBorderSettlesOnTheScreenItReached) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2);
  ASSERT_EQ(screens[0]->devicePixelRatio(), 2.0);
  ASSERT_EQ(screens[1]->devicePixelRatio(), 1.0);
  const QRect left = DeviceGeometry(screens[0]);
  const QRect right = DeviceGeometry(screens[1]);
  ASSERT_EQ(right.left(), left.right() + 1);

  QWidget* main = W(Form1);
  XMoveTo(main, right.topLeft() + QPoint(100, 100));
  ASSERT_TRUE(WaitFor([&] {
    return main->screen() == screens[1] && XClientArea(main).size() == QSize(447, 201);
  })) << "client area on the right screen: "
      << XClientArea(main).width() << "x" << XClientArea(main).height();

  // The centre 20 pixels left of the border.
  const int x = right.left() - 20 - 447 / 2;
  XMoveTo(main, QPoint(x, 100));
  int changes = 0;
  QObject::connect(main->windowHandle(), &QWindow::screenChanged, [&] { ++changes; });
  ASSERT_TRUE(WaitFor([&] {
    return main->screen() == screens[0] && XClientArea(main).size() == QSize(894, 402);
  })) << "client area on the left screen: "
      << XClientArea(main).width() << "x" << XClientArea(main).height();
  // A window that flips between the screens goes on changing: by the time the window manager
  // has carried out a later move on this screen, it would have changed again.
  const QPoint settled = XClientArea(main).topLeft();
  XMoveTo(main, settled + QPoint(0, 50));
  ASSERT_TRUE(WaitFor([&] { return XClientArea(main).top() > settled.y(); }))
      << "the window did not take a later move down on the left screen";
  EXPECT_EQ(main->screen(), screens[0]);
  EXPECT_EQ(changes, 1);
  const QRect area = XClientArea(main);
  EXPECT_EQ(area.size(), QSize(894, 402));
  EXPECT_LT(area.center().x(), right.left());
  EXPECT_EQ(DeviceRect(W(Form1->Button4)), QRect(640, 318, 150, 50));
}

}  // namespace
