#include "QtWidgetSet.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QPainter>
#include <QIconEngine>
#include <QKeyEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QWidget>
#include <xcb/xcb.h>
#include <QWindow>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include "FallbackFont.h"
#include "QtX11.h"
#include "WidgetSetEvents.h"

namespace forms {

WidgetSet& BackendWidgetSet() {
  static qt::QtWidgetSet widgetSet;
  return widgetSet;
}

namespace qt {

namespace {

// Qt wants argc and argv alive as long as the application; the program reads no command
// line, so only the executable's path is passed.
int gArgc = 1;
std::string gArg0;
char* gArgv[] = {nullptr, nullptr};

// SIGTERM (a session ending, a service manager) and SIGINT (Ctrl+C in a terminal) end the
// program as closing its main window does. The handler only writes a byte into a pipe; the
// event loop reads it and asks the core.
int gEndPipe[2] = {-1, -1};

void OnEndSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(gEndPipe[1], &byte, 1);
}

void HandleEndSignals(QObject* parent) {
  if (::pipe2(gEndPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gEndPipe[0], QSocketNotifier::Read, parent);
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

void StopHandlingEndSignals() {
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

TRect ToTRect(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }

Key ToKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::Enter;
    case Qt::Key_Space: return Key::Space;
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_C: return Key::C;
    default: return Key::Other;
  }
}

ShiftState ToShift(const QKeyEvent* e) {
  const Qt::KeyboardModifiers m = e->modifiers();
  // Qt reports Shift+Tab as Backtab, with or without the Shift modifier.
  return {m.testFlag(Qt::ShiftModifier) || e->key() == Qt::Key_Backtab,
          m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier)};
}

}  // namespace

QString ToQString(const String& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

String FromQString(const QString& text) {
  return String(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

namespace {

// Whether a face of this family is installed under that name. Asked of fontconfig's own list,
// which is cheap, rather than of Qt's font database, which reads every face to answer.
bool FamilyInstalled(const QString& family) {
  static QHash<QString, bool> known;
  auto it = known.constFind(family);
  if (it != known.cend()) return it.value();
  const QByteArray name = family.toUtf8();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const bool installed = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  known.insert(family, installed);
  return installed;
}

}  // namespace

namespace {

// The program's icon from images named by their size (orvex-<size>.png), each read only when
// something asks for that size: a window system that shows no icons reads none of them, and
// none is read before the first window is drawn. (Qt's own engine reads every image as it
// is added.)
class SizedFilesIconEngine : public QIconEngine {
public:
  explicit SizedFilesIconEngine(const QString& folder) {
    for (QDirIterator it(folder); it.hasNext();) {
      const QString file = it.next();
      const QString stem = QFileInfo(file).completeBaseName();
      bool ok = false;
      const int size = stem.mid(stem.lastIndexOf(u'-') + 1).toInt(&ok);
      if (ok && size > 0) FFiles.insert(size, file);
    }
  }

  bool isNull() override { return FFiles.isEmpty(); }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int size : FFiles.keys()) sizes.append(QSize(size, size));
    return sizes;
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = Fitting(qMin(size.width(), size.height()));
    return side ? QSize(side, side).boundedTo(size) : QSize();
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = Fitting(qMin(size.width(), size.height()));
    if (!side) return {};
    auto it = FLoaded.find(side);
    if (it == FLoaded.end()) it = FLoaded.insert(side, QPixmap(FFiles.value(side)));
    const QPixmap& image = it.value();
    return image.size().width() > size.width() || image.size().height() > size.height()
               ? image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
               : image;
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }
  QString key() const override { return QStringLiteral("OrvexSizedFiles"); }
  QIconEngine* clone() const override { return new SizedFilesIconEngine(*this); }

private:
  // The smallest image at least as large as asked, or else the largest.
  int Fitting(int side) const {
    if (FFiles.isEmpty()) return 0;
    auto it = FFiles.lowerBound(side);
    return it != FFiles.end() ? it.key() : FFiles.lastKey();
  }

  QMap<int, QString> FFiles;
  QHash<int, QPixmap> FLoaded;
};

}  // namespace

QStringList FontFamilies(const QString& name) {
  // Faces with metrics close to Tahoma's stand in where it is missing; the embedded face
  // comes last and supplies the report texts when nothing before it has them. A missing
  // first face is left out: Qt would come to the same stand-in, but only after searching
  // fontconfig's substitutes for the missing face, which costs more than the rest of the
  // window's fonts together.
  QStringList families{QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"),
                       QStringLiteral("Liberation Sans"), QString::fromUtf16(kFallbackFontFamily)};
  if (FamilyInstalled(name)) families.prepend(name);
  return families;
}

// ---------------------------------------------------------------------------------------------
// Events

void EventBridge::Watch(QWidget* widget, TWinControl* control) {
  FControls.insert(widget, control);
  widget->installEventFilter(this);
}

void EventBridge::Unwatch(QWidget* widget) {
  widget->removeEventFilter(this);
  FControls.remove(widget);
}

bool EventBridge::eventFilter(QObject* watched, QEvent* event) {
  TWinControl* control = FControls.value(watched, nullptr);
  if (!control) return false;
  auto* widget = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* e = static_cast<QKeyEvent*>(event);
      return events::KeyDown(control, ToKey(e->key()), ToShift(e), e->isAutoRepeat());
    }
    case QEvent::KeyRelease: {
      auto* e = static_cast<QKeyEvent*>(event);
      if (e->isAutoRepeat()) return ToKey(e->key()) == Key::Space;
      return events::KeyUp(control, ToKey(e->key()), ToShift(e));
    }
    case QEvent::Close:
      // The core decides what closing means; Qt must not hide the window itself.
      event->ignore();
      events::CloseRequest(control);
      return true;
    case QEvent::WindowActivate:
      if (widget->isWindow()) events::Activated(control);
      return false;
    case QEvent::FocusIn: events::FocusIn(control); return false;
    case QEvent::Resize:
      if (widget->isWindow()) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        events::ClientResized(control, size.width(), size.height());
      }
      return false;
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Screens

void ScreenFollower::Watch(QWidget* window) {
  QWindow* handle = window->windowHandle();
  if (!handle || QGuiApplication::platformName() != u"xcb") return;
  FFactors.insert(window, handle->devicePixelRatio());
  connect(handle, &QWindow::screenChanged, this,
          [this, window](QScreen* screen) { ScreenChanged(window, screen); });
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
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  if (!reply) return;
  const QSize device(reply->width, reply->height);
  std::free(reply);
  // The window grows or shrinks from its top left corner, unless that takes its centre off
  // the new screen: Qt would then move it back, and a window dragged over the border would
  // flip between the two. Then it keeps its centre, which is on the new screen.
  QRect bounds(handle->position(),
               QSize(qRound(device.width() / before), qRound(device.height() / before)));
  if (!screen->geometry().contains(bounds.center())) bounds.moveCenter(handle->geometry().center());
  handle->setGeometry(bounds);
}

// ---------------------------------------------------------------------------------------------
// The application

void QtWidgetSet::Initialize() {
  if (FApp) return;
  gArg0 = std::filesystem::read_symlink("/proc/self/exe").string();
  gArgv[0] = gArg0.data();
  // Forms get their system window at construction; their owner's controls stay alien.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  FApp = new QApplication(gArgc, gArgv);
  QApplication::setQuitOnLastWindowClosed(false);
  const std::span<const unsigned char> font = FallbackFontData();
  QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
      reinterpret_cast<const char*>(font.data()), static_cast<qsizetype>(font.size())));
  // Boxes and anything else without a font of its own fall back to the embedded face too,
  // after the system's own face (often a fontconfig alias such as "Sans Serif") and the
  // faces fontconfig puts in for it. The stand-ins for the forms' face have no place here.
  QFont base = QApplication::font();
  base.setFamilies({base.family(), QString::fromUtf16(kFallbackFontFamily)});
  QApplication::setFont(base);
  // The program's icon, where it carries one (:/MAINICON/orvex-<size>.png), on every window
  // and the taskbar entry; the desktop entry of the same id tells the desktop which program.
  QIcon icon(new SizedFilesIconEngine(QStringLiteral(":/MAINICON")));
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.orvex.Orvex"));
  HandleEndSignals(FApp);
}

void QtWidgetSet::Finalize() {
  StopHandlingEndSignals();
  FFonts.clear();  // fonts go before the application that resolved them
  delete FApp;
  FApp = nullptr;
}

String QtWidgetSet::ExecutableFileName() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return FromQString(QString::fromStdString(path.filename().string()));
}

String QtWidgetSet::LowerCase(const String& text) { return FromQString(ToQString(text).toLower()); }

void QtWidgetSet::PostTask(std::function<void()> task) {
  QMetaObject::invokeMethod(FApp, std::move(task), Qt::QueuedConnection);
}

void QtWidgetSet::RunLoop() { QApplication::exec(); }

void QtWidgetSet::QuitLoop() { QCoreApplication::exit(0); }

void QtWidgetSet::ProcessMessages() {
  // Handles what is queued now and what that in turn posts, like a loop run until idle.
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

// ---------------------------------------------------------------------------------------------
// Windows

Handle QtWidgetSet::CreateForm(TWinControl* control, Handle ownerWindow) {
  auto* window = new QWidget(WidgetOf(ownerWindow), Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  // The system window exists from construction on, as on other platforms.
  window->winId();
  FBridge.Watch(window, control);
  FScreens.Watch(window);
  return HandleOf(window);
}

void QtWidgetSet::DestroyHandle(Handle handle) {
  QWidget* widget = WidgetOf(handle);
  FBridge.Unwatch(widget);
  FScreens.Unwatch(widget);
  delete widget;
}

void QtWidgetSet::SetBounds(Handle control, const TRect& r) {
  const auto placing = FScreens.Placing();
  WidgetOf(control)->setGeometry(r.Left, r.Top, r.Width(), r.Height());
}

TRect QtWidgetSet::GetBounds(Handle handle) { return ToTRect(WidgetOf(handle)->geometry()); }

void QtWidgetSet::ResizeClient(Handle window, int width, int height) {
  const auto placing = FScreens.Placing();
  WidgetOf(window)->resize(width, height);
}

TRect QtWidgetSet::GetFrameBounds(Handle window) {
  return ToTRect(WidgetOf(window)->frameGeometry());
}

void QtWidgetSet::MoveFrameTo(Handle window, TPoint p) {
  const auto placing = FScreens.Placing();
  WidgetOf(window)->move(p.X, p.Y);
}

void QtWidgetSet::SetFont(Handle handle, const FontSpec& spec) {
  // Every window asks for the same few fonts: each is made once (its list of stand-in faces
  // costs more than the font itself).
  const QString name = ToQString(spec.Name);
  auto it = FFonts.find({name, spec.PixelHeight});
  if (it == FFonts.end()) {
    QFont font;
    font.setFamilies(FontFamilies(name));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(spec.PixelHeight);
    it = FFonts.insert({name, spec.PixelHeight}, font);
  }
  // A control takes its window's font as it is made; setting the same font on it once more
  // would only make Qt resolve and lay out its text again.
  QWidget* widget = WidgetOf(handle);
  if (widget->isWindow() || widget->font() != it.value()) widget->setFont(it.value());
}

void QtWidgetSet::SetColor(Handle handle, SystemColor color) {
  QWidget* widget = WidgetOf(handle);
  switch (color) {
    case SystemColor::BtnFace: {
      // Where the style paints windows in the button colour already (Fusion does), the
      // window keeps the palette it inherits: a palette of its own costs every window a
      // palette resolution, for nothing.
      const QPalette& inherited = widget->palette();
      if (inherited.color(QPalette::Window) != inherited.color(QPalette::Button)) {
        QPalette palette = inherited;
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        widget->setPalette(palette);
      }
      widget->setAutoFillBackground(true);
      break;
    }
    case SystemColor::Window: widget->setBackgroundRole(QPalette::Base); break;
    case SystemColor::WindowText: widget->setForegroundRole(QPalette::WindowText); break;
  }
}

void QtWidgetSet::ShowWindow(Handle window, ShowState state) {
  QWidget* widget = WidgetOf(window);
  const auto placing = FScreens.Placing();
  // An owned window has no taskbar entry of its own: the main window's stands for the program.
  if (widget->parentWidget()) x11::SkipTaskbar(widget);
  const auto declareOwner = qScopeGuard([widget] { x11::DeclareOwner(widget); });
  switch (state) {
    case ShowState::Normal:
      widget->show();
      widget->raise();
      widget->activateWindow();
      break;
    case ShowState::Maximized:
      widget->showMaximized();
      widget->activateWindow();
      break;
    case ShowState::MinimizedNoActivate:
      widget->setAttribute(Qt::WA_ShowWithoutActivating);
      widget->showMinimized();
      break;
  }
}

void QtWidgetSet::HideWindow(Handle window) { WidgetOf(window)->hide(); }

void QtWidgetSet::MinimizeWindow(Handle window) { WidgetOf(window)->showMinimized(); }

bool QtWidgetSet::IsVisible(Handle handle) { return WidgetOf(handle)->isVisible(); }

void QtWidgetSet::ActivateWindow(Handle window) { WidgetOf(window)->activateWindow(); }

Handle QtWidgetSet::ActiveWindow() {
  QWidget* active = QApplication::activeWindow();
  return active && FBridge.ControlOf(active) ? HandleOf(active) : nullptr;
}

void QtWidgetSet::SetFocus(Handle control) { WidgetOf(control)->setFocus(Qt::OtherFocusReason); }

// ---------------------------------------------------------------------------------------------
// Monitors

namespace {
MonitorInfo InfoOf(const QScreen* screen) {
  // Qt lays out in device-independent pixels and scales per screen itself, so every
  // monitor is at the designed 96 pixels per inch from the core's point of view.
  return {ToTRect(screen->geometry()), ToTRect(screen->availableGeometry()), 96};
}
}  // namespace

std::vector<MonitorInfo> QtWidgetSet::Monitors() {
  std::vector<MonitorInfo> monitors;
  for (const QScreen* screen : QGuiApplication::screens()) monitors.push_back(InfoOf(screen));
  return monitors;
}

MonitorInfo QtWidgetSet::MonitorOf(Handle window) { return InfoOf(WidgetOf(window)->screen()); }

int QtWidgetSet::DpiOf(Handle) { return 96; }

void QtWidgetSet::SetClipboardText(const String& text) {
  QGuiApplication::clipboard()->setText(ToQString(text));
}

}  // namespace qt
}  // namespace forms
