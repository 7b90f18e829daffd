// A change of theme while the program runs, as a platform theme makes it on Linux: a new
// application palette. The windows are drawn in the system's button-face colour and follow it
// as their controls do: the main window, a secondary window open at the change and one opened
// after it. (The Windows backend reads the system's colour at each paint of a window.)
#include <QApplication>
#include <QColor>
#include <QPalette>

#include <initializer_list>
#include <ios>

#include "Program.h"

TEST_F(ProgramTest, TheWindowsFollowAChangeOfTheSystemsColours) {
  driver::Click(Form1->Button3);
  ASSERT_EQ(SecondaryWindows().size(), 1u);
  TForm2* before = Newest();
  // The button face and the window colour changed, each unlike the other.
  constexpr std::uint32_t kFace = 0x3C78B4, kWindow = 0xF0E6D2;
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Button, QColor::fromRgb(kFace));
  palette.setColor(QPalette::Window, QColor::fromRgb(kWindow));
  QApplication::setPalette(palette);
  ASSERT_EQ(driver::SystemColour(forms::SystemColor::BtnFace), kFace);
  driver::Click(Form1->Button1);
  ASSERT_EQ(SecondaryWindows().size(), 2u);
  TForm2* after = Newest();
  for (TCustomForm* form : std::initializer_list<TCustomForm*>{Form1, before, after}) {
    SCOPED_TRACE(forms::ToUtf8(form->Name()));
    if (!driver::WaitUntil([form] { return driver::ShownColourInCorner(form) == kFace; },
                           "the window shown in the new button-face colour"))
      ADD_FAILURE() << "it shows " << std::hex << driver::ShownColourInCorner(form);
  }
}
