// The application object: the window system started, the main window, the event loop, the
// end of the program, and the error box for a failure inside the loop.
#pragma once

#include "CustomForm.h"

class TApplication : public TComponent {
public:
  TApplication();

  // Starts the window system; nothing before it touches the window system.
  void Initialize();
  bool MainFormOnTaskBar = false;

  // Creates the form with the application as owner and stores it in Reference, which stays
  // null if construction fails. The first form created this way is the main window.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = nullptr;
    T* instance = new T(this);
    Reference = instance;
    if (!FMainForm) FMainForm = instance;
  }

  // Shows the main window, runs the event loop until Terminate, then destroys every window
  // the application owns, none of them running its close handler.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  void ShowMainForm();
  void ProcessMessages();

  TCustomForm* MainForm() const { return FMainForm; }
  const String& Title() const { return FTitle; }

  // Shows the exception being handled in the error box and returns.
  void HandleException();

private:
  friend class TCustomForm;
  TCustomForm* FMainForm = nullptr;
  bool FTerminated = false;
  String FTitle;
};

extern TApplication* const Application;
