// Controls: designed bounds, alignment, parents and children, native handles, text, tab order.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Classes.h"
#include "WsHandle.h"
#include "WidgetSetEvents.h"

// alLeft: the control keeps its width and fills the client area's full height at the left.
enum TAlign { alNone, alLeft };

// System colours; what each stands for is the desktop's choice.
enum TColor { clBtnFace, clWindow, clWindowText };

struct TFont {
  String Name = u"Tahoma";
  int Height = -11;  // negative: character height in pixels at the designed DPI
  TColor Color = clWindowText;
};

class TWinControl;
class TCustomForm;

class TControl : public TComponent {
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }

  // Bounds as designed, at the form's designed DPI.
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetBounds(int left, int top, int width, int height);

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);

  TNotifyEvent OnClick;
  virtual void Click();

  // The form this control sits on, or the form itself.
  TCustomForm* ParentForm();

protected:
  virtual void BoundsChanged() {}

private:
  friend class TWinControl;
  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
};

class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  void SetParent(TWinControl* parent);
  forms::Handle Handle() const { return FHandle; }
  const std::vector<TWinControl*>& Controls() const { return FControls; }
  // Never given to two controls in one run: a link to a control that must outlive an event
  // keeps the pointer and this, and holds only while both match.
  std::uint64_t Id() const { return FId; }

  int TabOrder = 0;
  bool TabStop = true;

  void SetFocus();

  // What the control shows as its text, whatever its kind (a form's or a button's caption, a
  // memo's text): kept until the native control exists, then the native control's.
  String Text() const;
  void SetText(const String& text);

  // Lays the children out for a client area of the given height in device pixels.
  void AlignControls(int clientHeight);

  // A designed length in device pixels, at the DPI of the window the control is on.
  virtual int Scale(int value) const;
  // Gives a control the font of the window it is on.
  virtual void ApplyFont(TWinControl& control);

  // Keys the user presses in this control, after the form's own keys (Tab); true when the
  // control has acted on the key and the toolkit must not.
  virtual bool KeyDown(forms::Key key, forms::ShiftState shift, bool autoRepeat);
  virtual bool KeyUp(forms::Key key, forms::ShiftState shift);
  // The first time the control's window is activated, just before it takes the focus.
  virtual void FocusedFirstTime() {}

protected:
  void SetHandle(forms::Handle handle) { FHandle = handle; }
  // The native control goes before any destructor runs: no event reaches a half-destroyed
  // object, whatever the subclass.
  void BeforeDestruction() override;
  void BoundsChanged() override;
  virtual void ParentChanged();
  // Makes the native control inside the given parent handle.
  virtual forms::Handle CreateControlHandle(forms::Handle parent);

private:
  friend class TControl;
  friend class TCustomForm;  // makes its controls' native controls once it has its window
  const std::uint64_t FId;
  forms::Handle FHandle = nullptr;
  // This control's native control and those inside it are gone with a parent's.
  void ForgetHandles();
  // Where the native control was last put, so that laying out again moves only what changed.
  std::optional<TRect> FPlaced;
  std::vector<TWinControl*> FControls;
  String FText;
};
