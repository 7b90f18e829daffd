// The Qt Widgets backend: windows are QWidgets, each kind of control its Qt widget
// (QtControls.cpp), boxes QMessageBoxes. Everything the user does is passed to the core's
// events. What it answers with a constant is listed in README.md beside it.
//
// Its files, each the counterpart of the Windows API backend's file of the same concern:
// QtWidgetSet.cpp (the application), QtLoop.cpp (tasks and the event loop), QtWindow.cpp
// (forms and the routing of their events), QtControls.cpp (the controls),
// QtBox.cpp (boxes and the clipboard), QtMonitors.cpp (screens and their scale), QtFonts.cpp
// (faces and fonts), QtAccessible.cpp (what a screen reader reads); and QtX11.cpp, what only
// an X11 session needs.
#pragma once

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QRect>
#include <QScopeGuard>
#include <QStringList>

#include "WidgetSet.h"

class QPlainTextEdit;
class QScreen;
class QWidget;

namespace forms::qt {

QString ToQString(const String& text);
String FromQString(const QString& text);
inline QWidget* WidgetOf(Handle h) { return reinterpret_cast<QWidget*>(h); }
inline Handle HandleOf(QWidget* w) { return reinterpret_cast<Handle>(w); }
inline TRect ToTRect(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }

// Qt's application object, which passes the desktop's request to quit to the core as the
// program's end (QtLoop.cpp).
class Application : public QApplication {
public:
  using QApplication::QApplication;

protected:
  bool event(QEvent* event) override;
};

// Routes each watched widget's events to the core (QtWindow.cpp).
class EventBridge : public QObject {
public:
  void Watch(QWidget* widget, TWinControl* control);
  void Unwatch(QWidget* widget);
  TWinControl* ControlOf(QObject* widget) const { return FControls.value(widget, nullptr); }
  // Runs the task once, on the event loop's next turn after a watched widget is first painted.
  void AfterFirstPaint(std::function<void()> task) { FAfterFirstPaint = std::move(task); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ListMinimizedOwnedWindows(QWidget* window) const;

  QHash<QObject*, TWinControl*> FControls;
  std::function<void()> FAfterFirstPaint;
};

// Text added to memos that is not in their documents yet (QtControls.cpp). Inserting a report
// line by line lays out, moves the caret and scrolls once per line; gathered, the lines go in
// as one edit at the first moment anything can see the memo: a call that reads or changes it,
// any event that reaches it or its viewport, or the event loop's next turn.
class MemoAppends : public QObject {
public:
  void Watch(QPlainTextEdit* memo);
  void Add(QPlainTextEdit* memo, const QString& text);
  // The text waiting for the memo, or null when nothing waits.
  const QString* Pending(QPlainTextEdit* memo) const;
  void Flush(QPlainTextEdit* memo);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QHash<QPlainTextEdit*, QString> FPending;
};

// Windows moved between screens (QtMonitors.cpp). A window moved to a screen with another
// scale factor keeps its size in Qt's pixels, so it shows at that screen's scale, as it does
// where the system scales windows itself (Wayland, Windows). On X11 the window keeps its size
// in device pixels instead, and would come out half or twice its size; this puts it back. The
// program's own placements and shows are left alone: Qt sizes a window it places on another
// screen for that screen already.
class ScreenFollower : public QObject {
public:
  void Watch(QWidget* window);
  void Unwatch(QWidget* window);
  // Marks a placement or show by the program for as long as the returned guard lives.
  auto Placing() {
    ++FPlacing;
    return qScopeGuard([this] { --FPlacing; });
  }

private:
  void ScreenChanged(QWidget* window, QScreen* screen);
  // Each window's scale factor, as of its last screen.
  QHash<QWidget*, double> FFactors;
  int FPlacing = 0;
};

// What the backend's parts share: Qt's application object, the routing of events, the screens
// windows follow, the memos' waiting text and the fonts made so far.
class QtWidgetSet {
public:
  void Initialize();
  void Finalize();

  QApplication* App() const { return FApp; }
  EventBridge& Bridge() { return FBridge; }
  ScreenFollower& Screens() { return FScreens; }
  MemoAppends& Appends() { return FMemoAppends; }
  QHash<QPair<QString, int>, QFont>& FontCache() { return FFonts; }
  // False once the start found that no thread can be started: a window shown then would never
  // come up (see Initialize).
  bool CanShowWindows() const { return FCanShowWindows; }

private:
  // What Initialize and Finalize set up and take down, each in the file of its concern.
  void HandleEndSignals();        // QtLoop.cpp
  void StopHandlingEndSignals();  // QtLoop.cpp
  void SetProgramIcon();          // QtWindow.cpp
  void InstallAccessibility();    // QtAccessible.cpp
  void AddFallbackFace();         // QtFonts.cpp
  void ReleaseFonts();            // QtFonts.cpp

  QApplication* FApp = nullptr;
  bool FCanShowWindows = true;
  EventBridge FBridge;
  ScreenFollower FScreens;
  MemoAppends FMemoAppends;
  QHash<QPair<QString, int>, QFont> FFonts;
};

QtWidgetSet& Backend();

// The parts of WidgetSet.h, each implemented in the file of its concern.
ws::Loop& LoopPart();                    // QtLoop.cpp
ws::Windows& WindowsPart();              // QtWindow.cpp
ws::Controls& ControlsPart();            // QtControls.cpp
ws::Boxes& BoxesPart();                  // QtBox.cpp
ws::Monitors& MonitorsPart();            // QtMonitors.cpp
ws::Fonts& FontsPart();                  // QtFonts.cpp
ws::Accessibility& AccessibilityPart();  // QtAccessible.cpp

}  // namespace forms::qt
