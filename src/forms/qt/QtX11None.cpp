// The X11 calls of the Qt backend in a build without xcb: none of them does anything, as on
// any platform other than X11.
#include "QtX11.h"

namespace forms::qt::x11 {

void DeclareOwner(QWidget*) {}

void SkipTaskbar(QWidget*, bool) {}

void DeclareBox(QWidget*) {}

QSize ServerSize(QWidget*) { return {}; }

}  // namespace forms::qt::x11
