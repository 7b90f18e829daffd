// The desktop's own request to quit ends the program as closing its main window does. Qt
// delivers it as the application's Quit event: the session manager's "die" when the session
// ends, and the platform's quit requests.
#include <QCoreApplication>
#include <QEvent>

#include "Program.h"

TEST_F(ProgramTest, TheDesktopsQuitEndsTheLoopWithoutRunningCloseHandlers) {
  Open(Form1->Button3);
  Open(Form1->Button1);
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
  driver::ProcessEvents();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(SecondaryWindows().size(), 2u);
  EXPECT_NE(Form2, nullptr) << "the secondary window's close handler ran";
}
