// Controls: designed bounds, alignment, parents and children, native handles, tab order.
#pragma once

#include <vector>

#include "Classes.h"
#include "WidgetSet.h"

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
  void SetParent(TWinControl* parent);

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
  virtual void ParentChanged() {}
  virtual void BoundsChanged() {}

private:
  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
};

class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  forms::Handle Handle() const { return FHandle; }
  const std::vector<TControl*>& Controls() const { return FControls; }

  int TabOrder = 0;
  bool TabStop = true;

  void SetFocus();
  bool Visible();

  // Lays the children out for a client area of the given height in device pixels.
  void AlignControls(int clientHeight);

protected:
  void SetHandle(forms::Handle handle) { FHandle = handle; }
  // Destroys the owned components, then the native handle; each most-derived destructor
  // that reacts to events calls it first, so no event reaches a half-destroyed object.
  void DestroyWindow();
  void BoundsChanged() override;
  void ParentChanged() override;
  // Makes the native control inside the given parent handle.
  virtual forms::Handle CreateControlHandle(forms::Handle parent);

private:
  friend class TControl;
  forms::Handle FHandle = nullptr;
  std::vector<TControl*> FControls;
};
