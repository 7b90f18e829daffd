/*
 * Turns the exception being handled into a class name and a message, shows them in an error box
 * centred in the primary monitor's work area, and exits with code 1 even if showing the box
 * throws.
 */
#include "StartupFailure.h"

#include <cstdlib>
#include <exception>
#include <new>

#include "Platform.h"
#include "Rules.h"
#include "SysUtils.h"
#include "WidgetSet.h"

using forms::Ws;

namespace forms {

void ReportFailureOutsideTheLoop() {
  const std::exception_ptr failure = std::current_exception();
  // Terminate can also be called with no exception in flight; there is then nothing to describe.
  if (!failure) std::abort();
  const void* site = forms::platform::ThrowSite();
  std::string className = "Exception";
  String message;
  try {
    // Rethrowing recovers the type. Exception has to be caught before its base std::exception, or
    // its own class name would be lost; an unknown type keeps "Exception" and an empty message.
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    className = e.ClassName();
    message = e.Message();
  } catch (const std::bad_alloc&) {
    className = "EOutOfMemory";
    message = u"Out of memory";
  } catch (const std::exception& e) {
    message = forms::FromUtf8(e.what());
  } catch (...) {
  }
  try {
    const forms::platform::ModuleInfo module = forms::platform::ModuleOf(site);
    forms::BoxSpec box;
    box.Caption = u"Application Error";
    box.Text = forms::StartupErrorText(className, module.FileName,
                                       reinterpret_cast<std::uintptr_t>(site) - module.Base,
                                       message, static_cast<int>(sizeof(void*) * 2));
    box.Icon = forms::BoxIcon::Error;
    box.Buttons = {u"OK"};
    const TRect workArea = forms::PrimaryMonitor(Ws().Monitors.All()).WorkArea;
    box.Place = [workArea](TSize size) { return forms::CentreIn(workArea, size); };
    Ws().Boxes.ShowBox(box);
  } catch (...) {
    // Nothing is left to report with; the exit code still tells.
  }
  std::exit(1);
}

}  // namespace forms
