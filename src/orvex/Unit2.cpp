/*
 * Builds a small window whose button calls Close. The definition binds FormClose to OnClose, and
 * that handler picks caFree as the close action and nulls the global Form2.
 */
#include "Unit2.h"

#include "FormDefinition.h"

TForm2* Form2 = nullptr;

static const TFormDefinition<TForm2> Form2Definition = {
    .Name = u"Form2",
    .Caption = u"Form2",
    .ClientWidth = 349,
    .ClientHeight = 177,
    .Color = clBtnFace,
    .Font = {.Name = u"Tahoma", .Height = -11, .Color = clWindowText},
    .PixelsPerInch = 96,
    .OnClose = &TForm2::FormClose,
    .Controls =
        {
            {.Field = &TForm2::Button1,
             .Name = u"Button1",
             .Left = 168,
             .Top = 56,
             .Width = 75,
             .Height = 25,
             .Text = u"Button1",
             .TabOrder = 0,
             .OnClick = &TForm2::Button1Click},
        },
};

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner) { LoadForm(*this, Form2Definition); }

void TForm2::Button1Click(TObject* Sender) { Close(); }

void TForm2::FormClose(TObject* Sender, TCloseAction& Action) {
  Action = caFree;
  // Applies to whichever TForm2 is closing: closing one that Form1's Button1 opened also makes
  // Button4 report 假.
  Form2 = nullptr;
}
