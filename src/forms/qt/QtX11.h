// What the Qt backend says to and asks of the X server itself, where Qt has no call for it:
// a window's owner, that it has no taskbar entry, a box's frame, its size in device pixels.
// Every function does nothing unless Qt runs on X11 (the xcb platform); a build without xcb
// gets versions that do nothing at all (QtX11None.cpp).
#pragma once

#include <QSize>

class QWidget;

namespace forms::qt::x11 {

// The owned window is transient for its owner's window: the window manager keeps it in
// front of the owner and minimises it with the owner. Set after each show: Qt clears the
// property when it maps a window that is not a dialog.
void DeclareOwner(QWidget* window);

// The window has no taskbar or pager entry of its own (_NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER), or, with skip false, has them again. On a window not yet mapped
// the states go into its property, which Qt keeps as it maps the window; on a mapped one
// they are asked of the window manager.
void SkipTaskbar(QWidget* window, bool skip = true);

// The box's frame offers neither minimise nor maximise, nor resizing: a box is answered, not
// put away, and has one size. Qt asks for the first two in the Motif hints, which most window
// managers follow; the box takes resizing out of them. openbox ignores them
// for these two buttons and leaves minimise to every window but menus and toolbars, so under
// openbox the box is declared a menu, which openbox frames with its caption and close button
// alone (modality and ownership are separate properties and stay). Call before the first show.
void DeclareBox(QWidget* box);

// The window's size on the X server, in device pixels; an invalid size where it is not known.
QSize ServerSize(QWidget* window);

}  // namespace forms::qt::x11
