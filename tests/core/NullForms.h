// The core's forms on the window system in memory: a small form with three controls out of
// tab order, and a fixture that starts the application and frees every form a test leaves.
#pragma once

#include <gtest/gtest.h>

#include "Faults.h"
#include "FormDefinition.h"
#include "NullUser.h"

// Added memo first, then B, then A; in tab order A, B, memo.
class TThreeControls : public TForm {
public:
  explicit TThreeControls(TComponent* owner);
  ~TThreeControls() override { ++Destroyed; }
  void AClick(TObject*);

  TMemo* Memo = nullptr;
  TButton* A = nullptr;
  TButton* B = nullptr;
  std::function<void()> OnA;
  inline static int Destroyed = 0;
};

inline const TFormDefinition<TThreeControls> ThreeControlsDefinition = {
    .Name = u"Three",
    .Caption = u"Three",
    .ClientWidth = 300,
    .ClientHeight = 200,
    .Color = clBtnFace,
    .Font = {},
    .PixelsPerInch = 96,
    .OnClose = nullptr,
    .Controls =
        {
            {&TThreeControls::Memo, u"Memo", 0, 0, 100, 200, alLeft, u"", 2, nullptr},
            {&TThreeControls::B, u"B", 150, 50, 75, 25, alNone, u"B", 1, nullptr},
            {&TThreeControls::A, u"A", 150, 10, 75, 25, alNone, u"A", 0, &TThreeControls::AClick},
        },
};

inline TThreeControls::TThreeControls(TComponent* owner) : TForm(owner) {
  LoadForm(*this, ThreeControlsDefinition);
}

inline void TThreeControls::AClick(TObject*) {
  if (OnA) OnA();
}

class NullForms : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    forms::null::TheScreen().Boxes.clear();
    forms::null::TheScreen().AnswerBox = nullptr;
    TThreeControls::Destroyed = 0;
  }

  void TearDown() override {
    forms::null::RunUntilIdle();
    for (TCustomForm* form : forms::LiveForms()) form->Free();
    forms::null::TheScreen().Monitors.resize(1);
    forms::null::TheScreen().WindowsMadeWhenShown = false;
    forms::faults::Clear();
  }

  // A new form, shown and activated, as a user meets it.
  static TThreeControls* Shown() {
    auto* form = new TThreeControls(Application);
    form->Show();
    forms::null::RunUntilIdle();
    return form;
  }
};
