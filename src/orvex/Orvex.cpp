// Orvex: watch what becomes of references to windows that destroy themselves when closed.
#include "Forms.h"
#include "Unit1.h"

int main() {
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
