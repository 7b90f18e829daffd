// A native window or control, opaque to the core.
#pragma once

namespace forms {

struct NativeWindow;
using Handle = NativeWindow*;

}  // namespace forms
