// The memo, with its Lines, and the push button.
#pragma once

#include "Controls.h"

class TMemo;

// The lines of a memo. Add appends after whatever the memo holds, including what the user
// typed; "\r\n" separates lines.
class TMemoLines {
public:
  explicit TMemoLines(TMemo& memo) : FMemo(memo) {}
  void Add(const String& text);
  String Text() const;

private:
  TMemo& FMemo;
};

class TMemo : public TWinControl {
public:
  explicit TMemo(TComponent* AOwner);

  TMemoLines* const Lines;

  void SetCaret(int position);

  // The first time its window is activated, the memo has the caret at the start and nothing
  // selected.
  void FocusedFirstTime() override { SetCaret(0); }

protected:
  forms::Handle CreateControlHandle(forms::Handle parent) override;

private:
  TMemoLines FLines;
};

class TButton : public TWinControl {
public:
  explicit TButton(TComponent* AOwner);

  String Caption() const { return Text(); }

  // The arrow keys move the focus through the tab order; Enter clicks; Space clicks when it
  // comes up on the button it went down on.
  bool KeyDown(forms::Key key, forms::ShiftState shift, bool autoRepeat) override;
  bool KeyUp(forms::Key key, forms::ShiftState shift) override;

protected:
  forms::Handle CreateControlHandle(forms::Handle parent) override;
};
