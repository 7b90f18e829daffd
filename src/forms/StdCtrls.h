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
  ~TMemo() override;

  TMemoLines* const Lines;

  String Text();
  void SetText(const String& text);
  void SetCaret(int position);

protected:
  forms::Handle CreateControlHandle(forms::Handle parent) override;

private:
  TMemoLines FLines;
  String FText;  // kept until the native control exists
};

class TButton : public TWinControl {
public:
  explicit TButton(TComponent* AOwner);
  ~TButton() override;

  String Caption();
  void SetCaption(const String& caption);

protected:
  forms::Handle CreateControlHandle(forms::Handle parent) override;

private:
  String FCaption;
};
