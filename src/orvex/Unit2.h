// The secondary window: one button that closes it; closed by any means, it destroys itself
// and clears Form2.
#pragma once

#include "Forms.h"
#include "StdCtrls.h"

class TForm2 : public TForm {
public:  // the form definition's components
  TButton* Button1;
  void Button1Click(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);

public:
  explicit TForm2(TComponent* AOwner);
};

extern TForm2* Form2;
