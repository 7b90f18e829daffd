// The main window: a memo for the reports and four buttons. Button1 and Button2 open windows
// into a list and report it; Button3 and Button4 open a window into Form2 and report it.
#pragma once

#include "Forms.h"
#include "StdCtrls.h"

class TForm1 : public TForm {
public:  // the form definition's components
  TMemo* Memo1;
  TButton* Button1;
  TButton* Button2;
  TButton* Button3;
  TButton* Button4;
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);

public:
  explicit TForm1(TComponent* AOwner);
};

extern TForm1* Form1;
