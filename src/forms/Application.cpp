#include "Application.h"

#include <exception>

#include "Dialogs.h"
#include "Dispatch.h"
#include "Platform.h"
#include "Rules.h"
#include "WidgetSet.h"
#include "StartupFailure.h"
#include "SysUtils.h"

using forms::Ws;

TApplication::TApplication() : TComponent(nullptr) {}

void TApplication::Initialize() {
  // From here until the loop runs, a failure that leaves the program's start is reported in a
  // box of its own.
  std::set_terminate(forms::ReportFailureOutsideTheLoop);
  Ws();
  FTitle =
      forms::TitleFromFileName(forms::platform::ExecutableFileName(), forms::platform::LowerCase);
}

void TApplication::ShowMainForm() {
  if (FMainForm) FMainForm->ShowWithState(Ws().Loop.StartupShowState());
}

void TApplication::Run() {
  ShowMainForm();
  while (!FTerminated) Ws().Loop.RunLoop();
  // The end of the program: the windows go with their owner, without their close handlers.
  DestroyComponents();
  forms::StopWidgetSet();
}

void TApplication::Terminate() {
  forms::Post([this] {
    FTerminated = true;
    Ws().Loop.QuitLoop();
  });
}

void TApplication::ProcessMessages() {
  // What is pending now and what that in turn posts, as a loop run until idle would handle
  // it; a task that posts itself again each time ends it after a few rounds, not never.
  for (int round = 0; round < 3; ++round)
    if (!Ws().Loop.HandlePending()) return;
}

void TApplication::HandleException() {
  String message;
  try {
    throw;
  } catch (const Exception& e) {
    message = e.Message();
  } catch (const std::bad_alloc&) {
    message = u"Out of memory";
  } catch (const std::exception& e) {
    message = forms::FromUtf8(e.what());
  } catch (...) {
    message = u"Unknown exception";
  }
  forms::ShowErrorBox(forms::ErrorBoxMessage(message));
}

TApplication* const Application = new TApplication;
