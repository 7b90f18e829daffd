// The program's start as its main does it, without entering the loop, so that a test can
// drive it step by step.
#pragma once

#include "Forms.h"
#include "Unit1.h"

namespace testing_support {

inline void StartProgram() {
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  Application->CreateForm(Form1);
  Application->ShowMainForm();
}

}  // namespace testing_support
