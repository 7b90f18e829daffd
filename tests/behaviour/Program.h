// Starts the program as its main does, without entering the loop, so that each test can
// drive it step by step. Each test runs in a process of its own, like the program.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Driver.h"
#include "Forms.h"
#include "ProgramStart.h"
#include "Unit1.h"
#include "Unit2.h"

class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    testing_support::StartProgram();
    // Where a window manager decides, it need not give the new window the focus: the user
    // then clicks it.
    driver::Activate(Form1);
    AwaitActive(Form1);
  }

  void TearDown() override {
    Application->DestroyComponents();
    driver::ProcessEvents();
  }

  // What Button4 reports, read from its box, which is then dismissed.
  static String Report(driver::Dismiss how = driver::Dismiss::Ok) {
    const auto box = driver::WithBox([] { driver::Click(Form1->Button4); }, how);
    return box ? box->Text : u"(no box)";
  }

  static std::vector<TForm2*> SecondaryWindows() {
    std::vector<TForm2*> windows;
    for (TCustomForm* form : forms::LiveForms())
      if (auto* w = dynamic_cast<TForm2*>(form)) windows.push_back(w);
    return windows;
  }

  static TForm2* Newest() { return SecondaryWindows().back(); }
  static TForm2* Oldest() { return SecondaryWindows().front(); }

  // Waits until the window system has made the form's window the active one and the focus
  // has arrived in it; fails the test when that does not happen.
  static bool AwaitActive(TCustomForm* form) {
    return driver::WaitUntil(
        [form] {
          TWinControl* focused = driver::FocusedControl();
          return driver::ActiveWindowForm() == form && focused && focused->ParentForm() == form;
        },
        forms::ToUtf8(form->Name()) + " to become the active window with the focus in it");
  }

  // Clicks the button; a window it opens is awaited until it is active.
  static void Open(TButton* button) {
    const size_t before = SecondaryWindows().size();
    driver::Click(button);
    driver::ProcessEvents();
    if (SecondaryWindows().size() > before && driver::IsOnScreen(Newest())) AwaitActive(Newest());
  }

  // Clicks the window's own Button1 and waits until the window is destroyed.
  static void CloseByButton(TForm2* window) {
    driver::Click(window->Button1);
    driver::ProcessEvents();
    driver::WaitUntil(
        [window] {
          const std::vector<TForm2*> open = SecondaryWindows();
          return std::find(open.begin(), open.end(), window) == open.end();
        },
        "the closed window to be destroyed");
  }

  // Waits, while a box is open, until it stands centred in the work area of its owner's
  // monitor as a whole window with its frame; the window manager may frame it a moment later.
  static void ExpectCentredOnMonitorOf(TCustomForm* owner) {
    const TRect area = driver::WorkAreaOf(owner);
    const auto centred = [area] {
      const TRect frame = driver::OpenBoxFrame();
      const int width = frame.Width();
      const int height = frame.Height();
      return width > 0 && frame == Bounds(area.Left + (area.Width() - width) / 2,
                                          area.Top + (area.Height() - height) / 2, width, height);
    };
    if (!driver::WaitUntil(centred,
                           "the box to stand centred in the work area of its owner's "
                           "monitor")) {
      ADD_FAILURE() << "the box's frame: " << ::testing::PrintToString(driver::OpenBoxFrame())
                    << ", the work area: " << ::testing::PrintToString(area);
    }
  }

  static String MemoText() { return Form1->Memo1->Lines->Text(); }
};
