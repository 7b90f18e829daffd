// The X11 calls of the Qt backend, made through xcb on Qt's own connection.
#include "QtX11.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace forms::qt::x11 {

namespace {

// Null wherever Qt runs on another platform than xcb, and each function below then leaves the
// window alone. The connection stays Qt's and is not closed here.
xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != u"xcb") return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer. The 0 asks for the name to be registered if it is not known yet,
// so XCB_ATOM_NONE comes back only when the request fails. The reply is the caller's to free, and
// free accepts null.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The window manager's name, as it gives it on its check window (_NET_SUPPORTING_WM_CHECK).
QByteArray WindowManagerName(xcb_connection_t* connection) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // An absent property, or one of another type, gives an empty array. The 1024 counts 32-bit
  // units, so at most 4096 bytes are read.
  const auto read = [connection](xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    QByteArray value;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr);
    if (reply && reply->type == type)
      value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                         xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
  };
  const QByteArray check =
      read(root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
  // The copy below needs exactly one window id. With no such property the name comes back empty
  // and matches no window manager.
  if (check.size() != sizeof(xcb_window_t)) return {};
  xcb_window_t window;
  std::memcpy(&window, check.constData(), sizeof window);
  return read(window, Atom(connection, "_NET_WM_NAME"), Atom(connection, "UTF8_STRING"));
}

}  // namespace

void DeclareOwner(QWidget* window) {
  QWidget* owner = window->parentWidget();
  xcb_connection_t* connection = Connection();
  if (!owner || !connection) return;
  // The parent may be a control inside a form, so the property names the window that holds it.
  const auto ownerId = static_cast<xcb_window_t>(owner->window()->winId());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                      XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerId);
  // xcb gathers requests in a buffer; unflushed, this one could wait there until something else is
  // sent.
  xcb_flush(connection);
}

void SkipTaskbar(QWidget* window, bool skip) {
  xcb_connection_t* connection = Connection();
  if (!connection) return;
  // Asked of the server on the first call that has a connection, then kept: an atom does not
  // change while the server runs.
  static const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
  static const xcb_atom_t skipTaskbar = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
  static const xcb_atom_t skipPager = Atom(connection, "_NET_WM_STATE_SKIP_PAGER");
  const auto id = static_cast<xcb_window_t>(window->winId());

  if (window->isVisible()) {
    // Mapped: the window manager owns the property now and is asked to change it.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = state;
    message.data.data32[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    message.data.data32[1] = skipTaskbar;
    message.data.data32[2] = skipPager;
    message.data.data32[3] = 1;  // from a normal application
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Sent to the root window with these masks, the message reaches the window manager;
    // message.window tells it which window is meant.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return;
  }

  // Not mapped: the states are merged into what the property holds.
  std::vector<xcb_atom_t> atoms;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The length is in bytes: 8 bytes hold 2 atoms.
    atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  // Taking both out before adding them keeps repeated calls from piling up duplicates, and the
  // other states stay. A property holding X and skipTaskbar becomes X, skipTaskbar, skipPager, or
  // X alone when skip is false.
  std::erase_if(atoms, [](xcb_atom_t a) { return a == skipTaskbar || a == skipPager; });
  if (skip) atoms.insert(atoms.end(), {skipTaskbar, skipPager});
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(atoms.size()), atoms.data());
  xcb_flush(connection);
}

void DeclareBox(QWidget* box) {
  xcb_connection_t* connection = Connection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(box->winId());
  // Qt's Motif hints offer a dialog's resizing, as a function and as a resize handle on its
  // frame, whatever its fixed size says, and icewm takes that up: the box asks for neither.
  const xcb_atom_t motif = Atom(connection, "_MOTIF_WM_HINTS");
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, id, motif, motif, 0, 5), nullptr);
  // Hints of any other shape are left as they are, since the array below takes exactly five words.
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 5 * 4) {
    uint32_t hints[5];  // flags, functions, decorations, input mode, status
    std::memcpy(hints, xcb_get_property_value(reply), sizeof hints);
    constexpr uint32_t kFunctions = 1, kDecorations = 2, kFunctionAll = 1, kFunctionResize = 2,
                       kDecorAll = 1, kDecorResizeHandle = 4;
    // With the "all" bit set, the other bits name what is left out, so clearing the resize bit
    // would offer resizing again. Without it they name what is offered: functions 62 becomes 60.
    if ((hints[0] & kFunctions) && !(hints[1] & kFunctionAll)) hints[1] &= ~kFunctionResize;
    if ((hints[0] & kDecorations) && !(hints[2] & kDecorAll)) hints[2] &= ~kDecorResizeHandle;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, hints);
  }
  std::free(reply);
  // The menu type replaces the whole list of types. The name is read anew for each box.
  if (WindowManagerName(connection) == "Openbox") {
    const xcb_atom_t menu = Atom(connection, "_NET_WM_WINDOW_TYPE_MENU");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
                        Atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &menu);
  }
  xcb_flush(connection);
}

// In device pixels, as the server has it now. ScreenFollower divides it by the old scale factor:
// 1600 at factor 2 is 800 of Qt's pixels. An invalid size means it could not be had, and the
// window is then not resized.
QSize ServerSize(QWidget* window) {
  xcb_connection_t* connection = Connection();
  if (!connection) return {};
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  if (!reply) return {};
  const QSize size(reply->width, reply->height);
  std::free(reply);
  return size;
}

}  // namespace forms::qt::x11
