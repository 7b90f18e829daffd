// Closing and releasing forms, on the window system in memory: a release names its form by
// id, waits for the form's protectors, and destroys the form once however often it is asked.
#include <cstddef>

#include "Dialogs.h"
#include "NullForms.h"
#include "StdCtrls.h"

namespace {

bool Alive(std::uint64_t id) { return forms::FindForm(id) != nullptr; }

}  // namespace

TEST_F(NullForms, ReleaseDestroysTheFormAfterTheCurrentEventOnce) {
  TThreeControls* form = Shown();
  const std::uint64_t id = form->Id();
  form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  form->Close();
  ASSERT_TRUE(Alive(id)) << "released at once, not after the current event";
  form->Close();  // a second close before the release is handled
  forms::null::RunUntilIdle();
  EXPECT_FALSE(Alive(id));
  EXPECT_EQ(TThreeControls::Destroyed, 1);
}

TEST_F(NullForms, AReleaseForAFormAlreadyGoneLeavesItsSuccessorAlone) {
  TThreeControls* first = Shown();
  first->Release();
  first->Free();
  TThreeControls* second = Shown();  // may well stand where the first stood
  const std::uint64_t id = second->Id();
  forms::null::RunUntilIdle();
  EXPECT_TRUE(Alive(id));
}

TEST_F(NullForms, AProtectedFormIsReleasedWhenItsLastProtectorGoes) {
  TThreeControls* form = Shown();
  const std::uint64_t id = form->Id();
  {
    const TCustomForm::Protector outer(*form);
    {
      const TCustomForm::Protector inner(*form);
      form->Release();
      forms::null::RunUntilIdle();
    }
    forms::null::RunUntilIdle();
    EXPECT_TRUE(Alive(id)) << "released while a protector still stood";
  }
  forms::null::RunUntilIdle();
  EXPECT_FALSE(Alive(id));
}

TEST_F(NullForms, AHandlerThatReleasesItsFormKeepsItUntilItReturns) {
  // The handler releases its own form and then opens a box, whose loop handles the release.
  TThreeControls* form = Shown();
  const std::uint64_t id = form->Id();
  bool aliveInBox = false;
  forms::null::TheScreen().AnswerBox = [&](const forms::null::ShownBox&) {
    aliveInBox = Alive(id);
    return 0;
  };
  form->OnA = [form] {
    form->Release();
    ShowMessage(u"still here");
  };
  forms::null::Click(form->A);
  EXPECT_TRUE(aliveInBox);
  forms::null::RunUntilIdle();
  EXPECT_FALSE(Alive(id));
}

TEST_F(NullForms, AFormWithoutCloseHandlerIsHiddenNotDestroyed) {
  TThreeControls* form = Shown();
  forms::null::CloseWindow(form);
  forms::null::RunUntilIdle();
  ASSERT_TRUE(Alive(form->Id()));
  EXPECT_FALSE(forms::null::Of(form).Visible);
}

TEST_F(NullForms, NativeControlsGoWithTheirControlOrWithTheirWindow) {
  const auto& windows = forms::null::TheScreen().Windows;
  const std::size_t before = windows.size();
  TThreeControls* form = Shown();
  // A control on the form that something else owns: it outlives the form's window.
  TComponent elsewhere(nullptr);
  auto* stray = new TButton(&elsewhere);
  stray->SetParent(form);
  ASSERT_NE(stray->Handle(), nullptr);
  const std::size_t shown = windows.size();
  form->B->Free();
  EXPECT_EQ(windows.size(), shown - 1) << "a control freed alone left its native control";
  form->Free();
  EXPECT_EQ(windows.size(), before) << "native controls outlived their window";
  EXPECT_EQ(stray->Handle(), nullptr) << "a control kept the handle of a native control gone";
}
