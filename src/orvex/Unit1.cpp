/*
 * Builds the main window from a static definition and handles its four buttons, which keep
 * references to TForm2 windows in two ways. One pair appends each new window to an array private
 * to this unit and reports every entry in the memo; the other keeps the latest window in the
 * global Form2 and reports it in a message box. Both reports only compare a pointer with null. A
 * closing TForm2 nulls Form2 but has no access to the array, so the two reports can differ
 * afterwards.
 */
#include "Unit1.h"

#include "Dialogs.h"
#include "FormDefinition.h"
#include "Unit2.h"

TForm1* Form1 = nullptr;

// The windows Button1 opened, in order. Entries are never cleared, so an entry whose window
// has closed still refers to it; nothing is ever reached through one.
static DynamicArray<TForm*> Form;

static const TFormDefinition<TForm1> Form1Definition = {
    .Name = u"Form1",
    .Caption = u"Form1",
    .ClientWidth = 447,
    .ClientHeight = 201,
    .Color = clBtnFace,
    .Font = {.Name = u"Tahoma", .Height = -11, .Color = clWindowText},
    .PixelsPerInch = 96,
    .Controls =
        {
            {.Field = &TForm1::Memo1,
             .Name = u"Memo1",
             .Left = 0,
             .Top = 0,
             .Width = 281,
             .Height = 201,
             .Align = alLeft,
             .Text = u"Memo1",
             .TabOrder = 0},
            {.Field = &TForm1::Button1,
             .Name = u"Button1",
             .Left = 320,
             .Top = 24,
             .Width = 89,
             .Height = 25,
             .Text = u"Button1",
             .TabOrder = 1,
             .OnClick = &TForm1::Button1Click},
            {.Field = &TForm1::Button2,
             .Name = u"Button2",
             .Left = 320,
             .Top = 64,
             .Width = 89,
             .Height = 25,
             .Text = u"Button2",
             .TabOrder = 2,
             .OnClick = &TForm1::Button2Click},
            {.Field = &TForm1::Button3,
             .Name = u"Button3",
             .Left = 320,
             .Top = 128,
             .Width = 89,
             .Height = 25,
             .Text = u"Button3",
             .TabOrder = 3,
             .OnClick = &TForm1::Button3Click},
            {.Field = &TForm1::Button4,
             .Name = u"Button4",
             .Left = 320,
             .Top = 159,
             .Width = 75,
             .Height = 25,
             .Text = u"Button4",
             .TabOrder = 4,
             .OnClick = &TForm1::Button4Click},
        },
};

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) { LoadForm(*this, Form1Definition); }

void TForm1::Button1Click(TObject* Sender) {
  const int n = Form.Length();
  Form.SetLength(n + 1);
  // The old length is the new last index: with two entries, the array grows to three and the
  // window goes into slot 2.
  Form[n] = new TForm2(this);
  Form[n]->Show();
}

void TForm1::Button2Click(TObject* Sender) {
  const int length = Form.Length();
  // Adds one line per entry, 真 (true) for non-null, 假 (false) for null; after two openings and one
  // close, both lines are still 真.
  for (int i = 0; i < length; ++i) Memo1->Lines->Add(Form[i] != nullptr ? u"真" : u"假");
}

void TForm1::Button3Click(TObject* Sender) {
  // A second press replaces the pointer without closing the earlier window.
  Form2 = new TForm2(this);
  Form2->Show();
}

void TForm1::Button4Click(TObject* Sender) {
  ShowMessagePos(Form2 != nullptr ? u"真" : u"假", -1, -1);
}
