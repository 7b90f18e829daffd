// How long the class library's objects live against their native windows and the events that
// name them: a native control goes before its object, a form outlives its own handler, and a
// key that went down on one button does not click another made later at the same address.
#include <array>
#include <cstdint>
#include <cstddef>
#include <new>

#include "Dialogs.h"
#include "Program.h"
#include "StdCtrls.h"

namespace {

// A form and a control that do nothing on their own destruction but note whether their
// native windows still existed then. Both go in the end, the button's with the form's window
// or alone.
struct ProbeButton : TButton {
  using TButton::TButton;
  ~ProbeButton() override { *HandleLeft = Handle() != nullptr; }
  bool* HandleLeft = nullptr;
};

struct ProbeForm : TForm {
  using TForm::TForm;
  ~ProbeForm() override { *HandleLeft = Handle() != nullptr; }
  bool* HandleLeft = nullptr;
};

enum class Ending { FreeForm, ReleaseForm, FormOwnerFreed, FreeButton };

void PrintTo(Ending ending, std::ostream* os) {
  constexpr const char* kNames[] = {"FreeForm", "ReleaseForm", "FormOwnerFreed", "FreeButton"};
  *os << kNames[static_cast<int>(ending)];
}

class NativeWindows : public ProgramTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(NativeWindows, GoBeforeTheDestructorsOfTheirObjects) {
  bool formHandleLeft = false;
  bool buttonHandleLeft = false;
  forms::Handle formWindow = nullptr;
  forms::Handle buttonControl = nullptr;
  {
    TComponent owner(nullptr);
    auto* form = new ProbeForm(&owner);
    form->HandleLeft = &formHandleLeft;
    auto* button = new ProbeButton(form);
    button->SetParent(form);
    button->HandleLeft = &buttonHandleLeft;
    form->Show();  // where forms make their windows as they are first shown, they are made now
    ASSERT_NE(button->Handle(), nullptr);
    formWindow = form->Handle();
    buttonControl = button->Handle();
    const std::uint64_t id = form->Id();
    switch (GetParam()) {
      case Ending::FreeForm: form->Free(); break;
      case Ending::ReleaseForm:
        form->Release();
        driver::WaitUntil([id] { return forms::FindForm(id) == nullptr; },
                          "the released form to be destroyed");
        break;
      case Ending::FormOwnerFreed: break;  // the owner goes at the end of the block
      case Ending::FreeButton:
        button->Free();
        EXPECT_FALSE(driver::NativeExists(buttonControl))
            << "the button freed alone left its control";
        EXPECT_TRUE(driver::NativeExists(formWindow)) << "the button took its window with it";
        break;
    }
  }
  EXPECT_FALSE(driver::NativeExists(formWindow)) << "the form's native window outlived it";
  EXPECT_FALSE(driver::NativeExists(buttonControl)) << "the button's native control outlived it";
  EXPECT_FALSE(formHandleLeft) << "the form's destructor ran while its native window existed";
  EXPECT_FALSE(buttonHandleLeft) << "the button's destructor ran while its native control existed";
}

INSTANTIATE_TEST_SUITE_P(Endings, NativeWindows,
                         ::testing::Values(Ending::FreeForm, Ending::ReleaseForm,
                                           Ending::FormOwnerFreed, Ending::FreeButton));

TEST_F(ProgramTest, AFormReleasedByItsOwnHandlerOutlivesTheBoxTheHandlerOpens) {
  auto* form = new TForm(Application);
  form->SetClientSize(200, 100);
  form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  auto* button = new TButton(form);
  button->SetBounds(8, 8, 75, 25);
  button->SetParent(form);
  const std::uint64_t id = form->Id();
  bool formLeftAfterBox = false;
  button->OnClick = [id, &formLeftAfterBox](TObject*) {
    forms::FindForm(id)->Close();
    ShowMessage(u"closing");
    formLeftAfterBox = forms::FindForm(id) != nullptr;
  };
  form->Show();
  // The release is posted before the box opens; the box's own loop handles it.
  const auto box = driver::WithBox([button] { driver::Click(button); }, driver::Dismiss::Ok,
                                   [] { driver::ProcessEvents(); });
  ASSERT_TRUE(box.has_value());
  EXPECT_TRUE(formLeftAfterBox) << "the form was destroyed while its handler still ran";
  driver::WaitUntil([id] { return forms::FindForm(id) == nullptr; },
                    "the form to be destroyed once its handler returned");
}

// Buttons made one after another in the same place, as the allocator may well do.
struct ReusedButton : TButton {
  using TButton::TButton;
  static void* operator new(std::size_t size) {
    if (size > sizeof(Slot)) throw std::bad_alloc();
    return Slot.data();
  }
  static void operator delete(void*) {}
  alignas(std::max_align_t) static inline std::array<std::byte, 4096> Slot;
};

TEST_F(ProgramTest, SpaceClicksOnlyTheButtonItWentDownOn) {
  auto* form = new TForm(Application);
  int clicks = 0;
  const auto make = [&] {
    auto* button = new ReusedButton(form);
    button->SetParent(form);
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    return button;
  };
  // Reported as the window system reports keys: down and up on the focused control.
  const auto down = [](TWinControl* c) { forms::events::KeyDown(c, forms::Key::Space, {}, false); };
  const auto up = [](TWinControl* c) { forms::events::KeyUp(c, forms::Key::Space, {}); };

  ReusedButton* first = make();
  down(first);
  up(first);
  EXPECT_EQ(clicks, 1) << "Space down and up on one button";

  down(first);
  first->Free();
  ReusedButton* second = make();
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  up(second);
  EXPECT_EQ(clicks, 1) << "Space came up on a new button at the old one's address";
  form->Free();
}

}  // namespace
