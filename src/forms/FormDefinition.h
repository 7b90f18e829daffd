// A form's layout and event bindings as data, loaded into each new instance of its class.
#pragma once

#include <functional>
#include <vector>

#include "Forms.h"
#include "StdCtrls.h"

// The form's field a control is stored in, of any control class: made from a pointer to the
// field, it makes the control with the form as owner and stores it there.
template <class F>
struct TControlField {
  template <class C>
  TControlField(C* F::*field)
      : Make([field](F& form) -> TWinControl* {
          auto* c = new C(&form);
          form.*field = c;
          return c;
        }) {}
  std::function<TWinControl*(F&)> Make;
};

template <class F>
struct TControlDefinition {
  TControlField<F> Field;
  String Name;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  TAlign Align = alNone;
  String Text;  // what the control shows: a button's caption, a memo's initial text
  int TabOrder = 0;
  void (F::*OnClick)(TObject* Sender) = nullptr;
};

template <class F>
struct TFormDefinition {
  String Name;
  String Caption;
  int ClientWidth = 0, ClientHeight = 0;
  TColor Color = clBtnFace;
  TFont Font;
  int PixelsPerInch = 96;
  void (F::*OnClose)(TObject* Sender, TCloseAction& Action) = nullptr;
  std::vector<TControlDefinition<F>> Controls;
};

// Builds the form's controls from the definition, fills in the form's fields and binds its
// handlers. Called from the form class's constructor.
template <class F>
void LoadForm(F& form, const TFormDefinition<F>& definition) {
  form.SetUniqueName(definition.Name);
  form.DesignedPixelsPerInch = definition.PixelsPerInch;
  form.Font = definition.Font;
  form.SetCaption(definition.Caption);
  form.SetColor(definition.Color);
  form.ApplyFont(form);
  if (definition.OnClose) {
    form.OnClose = [&form, handler = definition.OnClose](TObject* sender, TCloseAction& action) {
      (form.*handler)(sender, action);
    };
  }
  for (const TControlDefinition<F>& d : definition.Controls) {
    TWinControl* control = d.Field.Make(form);
    control->SetText(d.Text);
    control->SetName(d.Name);
    control->TabOrder = d.TabOrder;
    control->SetBounds(d.Left, d.Top, d.Width, d.Height);
    control->SetAlign(d.Align);
    if (d.OnClick) {
      control->OnClick = [&form, handler = d.OnClick](TObject* sender) { (form.*handler)(sender); };
    }
    control->SetParent(&form);
  }
  form.SetClientSize(definition.ClientWidth, definition.ClientHeight);
}
