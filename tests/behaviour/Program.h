// Starts the program as its main does, without entering the loop, so that each test can
// drive it step by step. Each test runs in a process of its own, like the program.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Driver.h"
#include "Forms.h"
#include "Unit1.h"
#include "Unit2.h"

class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1);
    Application->ShowMainForm();
    driver::ProcessEvents();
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

  static void Open(TButton* button) {
    driver::Click(button);
    driver::ProcessEvents();
  }

  static void CloseByButton(TForm2* window) {
    driver::Click(window->Button1);
    driver::ProcessEvents();
  }

  static String MemoText() { return Form1->Memo1->Lines->Text(); }
};
