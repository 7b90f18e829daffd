// What assistive technology (a screen reader, through Microsoft Active Accessibility) reads of
// the program beyond what the system's controls tell it: the names the core gives controls
// that show no caption of their own.
#include "Win32WidgetSet.h"

#include <objbase.h>
// The GUIDs oleacc.h declares are defined here, in this file only.
#include <initguid.h>
#include <oleacc.h>

namespace forms::win32 {

namespace {

// Runs the call with the system's annotation service, on this thread's COM apartment for the
// time of the call. An annotation the system cannot take leaves the control as the system
// presents it: nothing is raised, the program works as before.
template <class Call>
void WithAnnotations(Call call) {
  const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IAccPropServices* services = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
    call(*services);
    services->Release();
  }
  if (SUCCEEDED(apartment)) CoUninitialize();
}

}  // namespace

void Win32WidgetSet::ForgetAnnotations(HWND window) {
  if (!FAnnotated.erase(window)) return;
  WithAnnotations([&](IAccPropServices& services) {
    const MSAAPROPID names[] = {PROPID_ACC_NAME};
    services.ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, names, 1);
  });
}

namespace {

class Win32Accessibility final : public ws::Accessibility {
public:
  void SetAccessibleName(Handle control, const String& name) override {
    // The system names an edit control after the label before it, and a memo has none: the
    // name is annotated on the control's window, where the system's accessible object for it
    // reads it (Dynamic Annotation). It stays with the window until ForgetAnnotations.
    const HWND window = HwndOf(control);
    WithAnnotations([&](IAccPropServices& services) {
      if (SUCCEEDED(services.SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                            PROPID_ACC_NAME, WideOf(name))))
        Backend().FAnnotated.insert(window);
    });
  }
};

}  // namespace

ws::Accessibility& AccessibilityPart() {
  static Win32Accessibility part;
  return part;
}

}  // namespace forms::win32
