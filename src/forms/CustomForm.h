// Forms: closing, releasing, activation and focus, scaling; the live forms and the active one.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Controls.h"
#include "WsLoop.h"

enum TCloseAction { caNone, caHide, caFree };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

class TCustomForm : public TWinControl {
public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // Takes the name, or the first free "Name_N", among the forms that exist (ignoring case).
  void SetUniqueName(const String& base);

  String Caption() const { return Text(); }
  void SetCaption(const String& caption) { SetText(caption); }
  void SetClientSize(int width, int height);  // designed pixels
  void SetColor(TColor color);
  TFont Font;
  int DesignedPixelsPerInch = 96;

  TCloseEvent OnClose;

  void Show();
  void Hide();
  void Close();
  // Destroys the form once the event loop has finished the current event.
  void Release();
  virtual bool CloseQuery() { return true; }

  TWinControl* ActiveControl() const { return FActiveControl; }
  // Moves the focus to the next (or previous) control in tab order, wrapping round.
  void SelectNext(TWinControl* current, bool forward);

  // A designed length at the DPI of the form's monitor.
  int Scale(int value) const override;
  void ApplyFont(TWinControl& control) override;

  // Reactions to the window system, called from the dispatch boundary.
  void Activated();
  void FocusMovedTo(TWinControl* control);
  void ClientResized(int height);
  void DpiChanged(int dpi);

  void ShowWithState(forms::ShowState state);

  // Keeps the form alive while it lives: a release asked for meanwhile waits until the last
  // protector of the form has gone.
  class Protector {
  public:
    explicit Protector(TCustomForm& form) : FForm(form) { ++FForm.FProtectors; }
    ~Protector();
    Protector(const Protector&) = delete;
    Protector& operator=(const Protector&) = delete;

  private:
    TCustomForm& FForm;
  };

private:
  std::vector<TWinControl*> TabList() const;
  // Makes the form's native window; late, when the form was given its caption, size and
  // controls before (a window made as it is first shown).
  void MakeWindow(bool late);
  void ApplyColor();
  void ApplyScale();

  int FDpi = 96;
  TColor FColor = clBtnFace;
  int FClientWidth = 0, FClientHeight = 0;  // designed pixels, as last set
  TWinControl* FActiveControl = nullptr;
  bool FActivatedBefore = false;
  int FProtectors = 0;
  bool FReleaseWaiting = false;
};

class TForm : public TCustomForm {
public:
  using TCustomForm::TCustomForm;
};

namespace forms {

// Every form that exists, in the order of creation.
std::vector<TCustomForm*> LiveForms();
// The form of this Id() while it exists; nothing once it has been destroyed.
TCustomForm* FindForm(std::uint64_t id);
// The form the user last activated, while it exists.
TCustomForm* ActiveForm();

}  // namespace forms
