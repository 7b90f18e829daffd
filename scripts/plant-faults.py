#!/usr/bin/env python3
"""Plants realistic faults into a scratch copy of Orvex, one at a time, and reports which of
them no test catches.

For each fault in the table below: apply it to the scratch copy, rebuild incrementally, run the
test suite, record whether a test (or the compiler) caught it, put the file back, go on. The
working tree is copied as it is, uncommitted changes included; build/ and .git are left out,
and nothing is ever written into the working tree itself.

    scripts/plant-faults.py --list                 the faults, and any whose search text is stale
    scripts/plant-faults.py                        every fault the Linux build can try
    scripts/plant-faults.py --only ID[,ID...]      a few of them
    scripts/plant-faults.py --windows              the Windows backend's faults too (wine64)
    scripts/plant-faults.py --keep                 keep the scratch folder afterwards
    scripts/plant-faults.py --scratch DIR          use DIR (kept; an earlier run's build is reused)
    scripts/plant-faults.py --committed            copy the last commit, not the working tree

It is run by hand and takes a while: each fault costs an incremental build and a test run
(about two minutes on Linux when no test catches it; longer under Wine). The unmodified copy's
tests run first: if they fail, every fault would look caught, so the run stops there. Tests
run in two stages, the quick ones first, so a caught fault usually stops early; each test runs
once, and the report names the test that failed, so a catch can be read against its fault. The
package tests (which install into the system) are left out unless --package is given. The Linux build is configured
with warnings as errors, as CI builds it (--no-werror to change that).

Exit code 0 means the run took place: the list of UNCAUGHT faults is its result. Exit code 2:
the scratch copy could not be configured or built, or its unmodified tests failed.
"""

import argparse
import dataclasses
import io
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tarfile
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent


@dataclasses.dataclass(frozen=True)
class Fault:
    id: str
    description: str
    file: str
    search: str
    replace: str

    @property
    def platform(self):
        """Which build can show the fault: 'linux', 'windows' or 'both'."""
        if self.file.startswith("src/forms/win32/") or self.file.endswith("PlatformWindows.cpp"):
            return "windows"
        if self.file.startswith("src/forms/qt/") or self.file.endswith("PlatformPosix.cpp"):
            return "linux"
        return "both"


# Each search text must occur exactly once in its file; otherwise the fault is reported stale.
# Every replacement compiles without warnings, so the Windows build (warnings as errors) takes
# it as well and the tests get to see it.
FAULTS = [
    # --- The program's units -------------------------------------------------------------
    Fault("unit2-form2-not-cleared",
          "closing a secondary window no longer clears Form2: Button4 keeps saying 真",
          "src/orvex/Unit2.cpp",
          "  Action = caFree;\n  Form2 = nullptr;\n",
          "  Action = caFree;\n"),
    Fault("unit2-hide-not-free",
          "a closed secondary window is only hidden (caHide), never destroyed",
          "src/orvex/Unit2.cpp",
          "Action = caFree;",
          "Action = caHide;"),
    Fault("unit1-button2-skips-first",
          "Button2 leaves out the first entry of the window list",
          "src/orvex/Unit1.cpp",
          "for (int i = 0; i < length; ++i)",
          "for (int i = 1; i < length; ++i)"),
    Fault("unit1-button2-newest-first",
          "Button2 reports the window list newest first",
          "src/orvex/Unit1.cpp",
          "for (int i = 0; i < length; ++i) Memo1->Lines->Add(Form[i]",
          "for (int i = length - 1; i >= 0; --i) Memo1->Lines->Add(Form[i]"),
    Fault("unit1-button1-sets-form2",
          "Button1 also stores its new window in Form2, so Button4 says 真 after Button1",
          "src/orvex/Unit1.cpp",
          "Form[n] = new TForm2(this);",
          "Form[n] = Form2 = new TForm2(this);"),
    Fault("unit1-box-at-corner",
          "Button4's box opens at the screen's top left corner instead of centred",
          "src/orvex/Unit1.cpp",
          "u\"假\", -1, -1);",
          "u\"假\", 0, 0);"),
    Fault("orvex-no-main-form-on-taskbar",
          "MainFormOnTaskBar dropped: secondary windows get taskbar buttons and can go behind "
          "the main window",
          "src/orvex/Orvex.cpp",
          "  Application->MainFormOnTaskBar = true;\n",
          ""),
    # --- The core's rules ----------------------------------------------------------------
    Fault("rules-full-stop-off-by-one",
          "error box full stop rule uses '>=': a message ending in '.' gets a second one",
          "src/forms/Rules.cpp",
          "message.back() > u'.'",
          "message.back() >= u'.'"),
    Fault("rules-title-first-letter-lowered",
          "the title is lower-cased whole, its first letter too ('orvex', not 'Orvex')",
          "src/forms/Rules.cpp",
          "return stem.substr(0, first) + lower(stem.substr(first));",
          "return lower(stem.substr(0, first)) + lower(stem.substr(first));"),
    Fault("rules-empty-memo-not-empty",
          "Lines.Add treats an emptied memo like text without a line break: the report starts "
          "with a blank line",
          "src/forms/Rules.cpp",
          "return text.empty() || text.ends_with(kLineBreak);",
          "return text.ends_with(kLineBreak);"),
    Fault("rules-name-fold-range",
          "name folding shifts capitals too, so the unique-name rule tells FORM2 from form2",
          "src/forms/Rules.cpp",
          "if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);",
          "if (c >= u'A' && c <= u'z') c = static_cast<char16_t>(c - 32);"),
    Fault("rules-box-centre-uses-width",
          "boxes are centred vertically with their width instead of their height",
          "src/forms/Rules.cpp",
          "area.Top + (area.Height() - box.cy) / 2",
          "area.Top + (area.Height() - box.cx) / 2"),
    Fault("rules-scale-truncates",
          "scaling for DPI truncates instead of rounding (447 at 144 DPI gives 670, not 671)",
          "src/forms/Rules.cpp",
          "return static_cast<int>(std::lround(static_cast<double>(value) * dpi / designDpi));",
          "return static_cast<int>(static_cast<double>(value) * dpi / designDpi);"),
    Fault("rules-placement-off-right-edge",
          "a window following the active one to another monitor may hang off its right edge",
          "src/forms/Rules.cpp",
          "  if (left + window.Width() > activeMonitor.Right) left = activeMonitor.Right - "
          "window.Width();\n",
          ""),
    # --- The core: forms, controls, events, boxes, text --------------------------------
    Fault("forms-release-at-once",
          "Release destroys the form at once instead of after the current event",
          "src/forms/Forms.cpp",
          "void TCustomForm::Release() {\n",
          "void TCustomForm::Release() {\n  Free();\n  return;\n"),
    Fault("forms-tab-order-reversed",
          "Tab walks the controls in reverse tab order",
          "src/forms/Forms.cpp",
          "return a->TabOrder < b->TabOrder;",
          "return a->TabOrder > b->TabOrder;"),
    Fault("forms-focus-not-remembered",
          "a control focused by the mouse or the program is forgotten: reactivating the window "
          "focuses another",
          "src/forms/Forms.cpp",
          "if (control && control != this) FActiveControl = control;",
          "if (control && control == this) FActiveControl = control;"),
    Fault("forms-caret-at-end",
          "on the first activation the memo's caret goes to the end of its text, not the start",
          "src/forms/StdCtrls.h",
          "void FocusedFirstTime() override { SetCaret(0); }",
          "void FocusedFirstTime() override { SetCaret(static_cast<int>(Text().size())); }"),
    Fault("controls-memo-never-grows",
          "the memo shrinks with the window but never grows past its designed height",
          "src/forms/Controls.cpp",
          "r = Bounds(left, 0, width, clientHeight);",
          "r = Bounds(left, 0, width, std::min(clientHeight, form->Scale(c->Height())));"),
    Fault("stdctrls-add-ignores-text",
          "Lines.Add forgets the line break rule: every line goes straight after the text, "
          "break after",
          "src/forms/StdCtrls.cpp",
          "Ws().MemoAppend(h, forms::LineToAppend(forms::EmptyOrEndsInLineBreak(Ws().MemoTail(h)), "
          "text));",
          "Ws().MemoAppend(h, forms::LineToAppend(true, text));"),
    Fault("events-escape-closes",
          "Escape closes the window the focused button is on",
          "src/forms/StdCtrls.cpp",
          "    default: return false;  // Escape included: no button answers it\n",
          "    case Key::Escape:\n"
          "      if (form) form->Close();\n"
          "      return true;\n"
          "    default: return false;\n"),
    Fault("events-tab-only-on-buttons",
          "Tab in the memo no longer moves the focus on",
          "src/forms/WidgetSetEvents.cpp",
          "if (key == Key::Tab && !shift.Ctrl && !shift.Alt) {",
          "if (key == Key::Tab && !shift.Ctrl && !shift.Alt &&\n"
          "    std::string_view(typeid(*control).name()).find(\"TMemo\") == "
          "std::string_view::npos) {"),
    Fault("controls-enter-clicks-everywhere",
          "every control takes Enter as a button does: Enter in the memo clicks it and breaks "
          "no line",
          "src/forms/Controls.cpp",
          "bool TWinControl::KeyDown(forms::Key, forms::ShiftState, bool) { return false; }",
          "bool TWinControl::KeyDown(forms::Key key, forms::ShiftState, bool) {\n"
          "  if (key != forms::Key::Enter) return false;\n"
          "  Click();\n"
          "  return true;\n"
          "}"),
    Fault("stdctrls-enter-with-modifiers",
          "Enter clicks the focused button with Shift, Ctrl or Alt held too",
          "src/forms/StdCtrls.cpp",
          "      if (shift.Shift || shift.Ctrl || shift.Alt) return false;\n",
          "      (void)shift;\n"),
    Fault("stdctrls-space-clicks-nothing",
          "Space on a focused button clicks nothing",
          "src/forms/StdCtrls.cpp",
          "  if (click) Click();\n",
          "  (void)click;\n"),
    Fault("events-tab-with-ctrl-alt",
          "Ctrl+Tab and Alt+Tab move the focus as Tab does",
          "src/forms/WidgetSetEvents.cpp",
          "if (key == Key::Tab && !shift.Ctrl && !shift.Alt) {",
          "if (key == Key::Tab) {"),
    Fault("stdctrls-arrows-reversed",
          "the right and down arrow keys on a button move the focus back, not on",
          "src/forms/StdCtrls.cpp",
          "      if (form) form->SelectNext(this, true);\n",
          "      if (form) form->SelectNext(this, false);\n"),
    Fault("events-arrows-leave-the-memo",
          "the down arrow key moves the focus on from every control: in the memo it leaves the "
          "memo instead of moving the caret",
          "src/forms/WidgetSetEvents.cpp",
          "if (key == Key::Tab && !shift.Ctrl && !shift.Alt) {",
          "if ((key == Key::Tab || key == Key::Down) && !shift.Ctrl && !shift.Alt) {"),
    Fault("stdctrls-memo-button-face",
          "the memo asks for the button-face colour, not the system's window colour",
          "src/forms/StdCtrls.cpp",
          "Ws().SetColor(h, forms::SystemColor::Window);",
          "Ws().SetColor(h, forms::SystemColor::BtnFace);"),
    Fault("controls-font-not-applied",
          "a control made inside a window does not take the window's font",
          "src/forms/Controls.cpp",
          "    Parent()->ApplyFont(*this);\n",
          ""),
    Fault("classes-free-skips-let-go",
          "Free deletes at once: a native window outlives the destructors of its object and "
          "reports to a half-destroyed one",
          "src/forms/Classes.cpp",
          "void TComponent::Free() {\n  LetGo();\n",
          "void TComponent::Free() {\n"),
    Fault("forms-handler-not-protected",
          "a form released by its own handler is destroyed by a box the handler opens, under "
          "the running handler",
          "src/forms/Forms.h",
          "{ ++FForm.FProtectors; }",
          "{}"),
    Fault("stdctrls-space-by-address",
          "Space coming up on a new button at the address of the one it went down on clicks it",
          "src/forms/StdCtrls.cpp",
          "gSpaceDownOn.Control == this && gSpaceDownOn.Id == Id()",
          "gSpaceDownOn.Control == this"),
    Fault("rules-primary-is-first",
          "the first monitor listed is taken for the primary one, whichever the system marks",
          "src/forms/Rules.cpp",
          "    if (monitor.Primary) return monitor;\n",
          "    if (monitor.Primary) return monitors.front();\n"),
    Fault("dialogs-focus-not-given-back",
          "after a box the control that had the focus does not get it back",
          "src/forms/Dialogs.cpp",
          "    if (TWinControl* control = back->ActiveControl()) control->SetFocus();\n",
          ""),
    Fault("dialogs-primary-monitor",
          "boxes are centred on the primary monitor, not on the active window's monitor",
          "src/forms/Dialogs.cpp",
          "owner ? Ws().MonitorOf(owner->Handle()).WorkArea\n"
          "                                 : forms::PrimaryMonitor(Ws().Monitors()).WorkArea;",
          "forms::PrimaryMonitor(Ws().Monitors()).WorkArea;"),
    Fault("system-utf8-two-byte",
          "UTF-8 text with two-byte characters (é, ü: system error texts in many languages) "
          "comes out garbled",
          "src/forms/System.cpp",
          "cp = ((b & 0x1Fu) << 6)",
          "cp = ((b & 0x1Fu) << 5)"),
    # --- The Qt backend ------------------------------------------------------------------
    Fault("posix-title-upper-cased",
          "lower-casing maps to upper case: an ORVEX executable's boxes say 'ORVEX'",
          "src/forms/PlatformPosix.cpp",
          "const auto mapped = static_cast<char32_t>(ctype.tolower(static_cast<wchar_t>(c)));",
          "const auto mapped = static_cast<char32_t>(ctype.toupper(static_cast<wchar_t>(c)));"),
    Fault("qt-focus-not-shown",
          "a focused push button looks as an unfocused one: nobody sees where Enter will land",
          "src/forms/qt/QtWindow.cpp",
          "      widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);\n",
          ""),
    Fault("qt-minimised-secondary-unlisted",
          "a secondary window minimised alone has no taskbar entry: icewm and kwin leave it hidden",
          "src/forms/qt/QtWindow.cpp",
          "      if (widget->isWindow()) ListMinimizedOwnedWindows(widget);\n",
          ""),
    Fault("qt-box-text-after-icon",
          "the box's first label is the icon's empty place, not its text",
          "src/forms/qt/QtBox.cpp",
          " label->lower();\n",
          " label->raise();\n"),
    Fault("qt-box-any-frame-margins",
          "the box is placed with whatever frame margins Qt reads while kwin frames it",
          "src/forms/qt/QtBox.cpp",
          "frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;",
          "true;"),
    Fault("qt-box-placed-at-passing-sizes",
          "the box is centred for a size the window manager reports for a moment",
          "src/forms/qt/QtBox.cpp",
          "return minimumSize() != maximumSize() || size() == minimumSize();",
          "return true;"),
    Fault("qt-box-resizable-in-motif-hints",
          "the box's Motif hints keep resizing, which icewm offers",
          "src/forms/qt/QtX11.cpp",
          "hints[1] &= ~kFunctionResize;",
          "hints[1] |= kFunctionResize;"),
    Fault("qt-memo-tail-raw-breaks",
          "the Qt memo's last characters are given as Qt stores them: after Shift+Return the "
          "next report starts with an empty line",
          "src/forms/qt/QtControls.cpp",
          "const String core = CrLfLineBreaks(tail);",
          "const String core = tail;"),
    Fault("qt-embedded-face-not-registered",
          "the embedded face is never registered: without a system face for Chinese characters "
          "the reports are drawn as boxes",
          "src/forms/qt/QtFonts.cpp",
          "  QFontDatabase::addApplicationFontFromData(",
          "  if (false) QFontDatabase::addApplicationFontFromData("),
    Fault("qt-memo-font-left-lent",
          "the memo's font lent to the application while the memo is made is never given back: "
          "the boxes speak in the forms' font",
          "src/forms/qt/QtControls.cpp",
          "      if (lend) QGuiApplication::setFont(applicationFont);\n",
          ""),
    Fault("qt-icon-pixels-misread",
          "the icon's raw pixels are read as RGBA bytes, not ARGB words: the window icon's "
          "colours are wrong",
          "src/forms/qt/QtWindow.cpp",
          "QImage(pixels.data(), side, side, QImage::Format_ARGB32)",
          "QImage(pixels.data(), side, side, QImage::Format_RGBA8888)"),
    Fault("qt-icon-large-sizes-never-follow",
          "the icon's larger sizes never follow the first paint: task switchers get only 16 "
          "and 32 pixels",
          "src/forms/qt/QtWindow.cpp",
          "      if (FAfterFirstPaint) QTimer::singleShot(",
          "      if (false && FAfterFirstPaint) QTimer::singleShot("),
    Fault("qt-desktop-quit-closes-windows",
          "the desktop's quit (the session manager's die) closes every window in turn, running "
          "the secondary windows' close handlers",
          "src/forms/qt/QtLoop.cpp",
          "if (event->type() != QEvent::Quit) return QApplication::event(event);",
          "if (true) return QApplication::event(event);"),
    Fault("qt-box-window-modal",
          "the Qt box is modal to its owner only: other windows take clicks while it is open",
          "src/forms/qt/QtBox.cpp",
          "box.setWindowModality(Qt::ApplicationModal);",
          "box.setWindowModality(Qt::WindowModal);"),
    Fault("qt-box-minimisable",
          "the Qt box is left a dialog under openbox: its frame offers minimise, which takes the "
          "whole program down with it",
          "src/forms/qt/QtBox.cpp",
          "  x11::DeclareBox(&box);\n",
          ""),
    Fault("qt-box-keeps-wayland-frame",
          "where the Wayland compositor leaves the frames to the program, the Qt box keeps Qt's "
          "frame, which offers minimise and maximise",
          "src/forms/qt/QtBox.cpp",
          "if (ProgramDrawsTheFrames(WidgetOf(spec.Owner))) box.DrawOwnFrame();",
          "if (ProgramDrawsTheFrames(WidgetOf(spec.Owner))) {}"),
    Fault("qt-box-own-frame-under-sway",
          "on Wayland the Qt box always draws its own frame, also where the compositor frames "
          "the windows (sway): it looks unlike every other window there",
          "src/forms/qt/QtBox.cpp",
          "if (owner) return framedByQt(owner->window());",
          "return true;"),
    Fault("qt-box-own-frame-close-dead",
          "the close button of the Qt box's own frame does nothing when clicked",
          "src/forms/qt/QtBox.cpp",
          "if (OwnFrame::CloseButton(size()).contains(event->position())) close();",
          "if (OwnFrame::CloseButton(size()).contains(event->position())) {}"),
    Fault("qt-box-without-owner",
          "the Qt box is made without its owner: on Wayland it is a window of its own, which the "
          "compositor may put anywhere and behind the program's windows",
          "src/forms/qt/QtBox.cpp",
          "Box box(spec, WidgetOf(spec.Owner));",
          "Box box(spec, nullptr);"),
    Fault("qt-box-information-icon",
          "the Qt message box gets an information icon",
          "src/forms/qt/QtBox.cpp",
          "QMessageBox::Critical : QMessageBox::NoIcon",
          "QMessageBox::Critical : QMessageBox::Information"),
    Fault("qt-memo-batch-keeps-last",
          "the Qt memo's batched flush keeps only the last line added in one turn",
          "src/forms/qt/QtControls.cpp",
          "    it.value() += text;\n",
          "    it.value() = text;\n"),
    Fault("qt-memo-reports-undoable",
          "appended report lines go into the Qt memo's undo history: Ctrl+Z takes them away",
          "src/forms/qt/QtControls.cpp",
          "  doc->setUndoRedoEnabled(false);\n",
          ""),
    Fault("qt-owner-declared-before-show",
          "the owner is declared before the window is shown, when Qt still clears it: secondary "
          "windows are not kept in front of the main window",
          "src/forms/qt/QtWindow.cpp",
          "  const auto declareOwner = qScopeGuard([widget] { x11::DeclareOwner(widget); });\n",
          "  x11::DeclareOwner(widget);\n"),
    Fault("qt-screen-change-new-factor",
          "a window moved to a screen of another scale factor is resized with the new factor",
          "src/forms/qt/QtMonitors.cpp",
          "QSize(qRound(device.width() / before), qRound(device.height() / before))",
          "QSize(qRound(device.width() / after), qRound(device.height() / after))"),
    Fault("qt-memo-read-only",
          "the Qt memo is read-only: the user cannot type in it",
          "src/forms/qt/QtControls.cpp",
          "      widget = memo;\n",
          "      memo->setReadOnly(true);\n      widget = memo;\n"),
    Fault("qt-memo-no-wrap",
          "the Qt memo does not wrap: a long line runs out of sight on the right",
          "src/forms/qt/QtControls.cpp",
          "memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);",
          "memo->setLineWrapMode(QPlainTextEdit::NoWrap);"),
    Fault("qt-memo-vertical-scroll-bar",
          "the Qt memo shows a vertical scroll bar once it holds more lines than it shows",
          "src/forms/qt/QtControls.cpp",
          "memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);",
          "memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);"),
    Fault("qt-memo-plain-border",
          "the Qt memo's border is flat, not sunken",
          "src/forms/qt/QtControls.cpp",
          "QFrame::StyledPanel | QFrame::Sunken",
          "QFrame::StyledPanel | QFrame::Plain"),
    Fault("qt-memo-line-limit",
          "the Qt memo keeps only its last 1,000 lines",
          "src/forms/qt/QtControls.cpp",
          "      widget = memo;\n",
          "      memo->setMaximumBlockCount(1000);\n      widget = memo;\n"),
    Fault("qt-memo-caret-left-behind",
          "after a report line the Qt memo's caret stays where it was, and the view with it",
          "src/forms/qt/QtControls.cpp",
          "  memo->setTextCursor(cursor);\n  memo->ensureCursorVisible();\n",
          "  memo->ensureCursorVisible();\n"),
    Fault("qt-memo-caret-selects-to-end",
          "the Qt memo's caret is put at the start with the text up to its end selected",
          "src/forms/qt/QtControls.cpp",
          "  cursor.setPosition(position);\n",
          "  cursor.movePosition(QTextCursor::End);\n"
          "  cursor.setPosition(position, QTextCursor::KeepAnchor);\n"),
    Fault("qt-memo-background-button",
          "the Qt memo's background is the button colour, not the system's window colour",
          "src/forms/qt/QtWindow.cpp",
          "      widget->setBackgroundRole(QPalette::Base);\n",
          "      widget->setBackgroundRole(QPalette::Button);\n"),
    Fault("qt-keys-lose-ctrl-and-alt",
          "Qt keys reach the core without Ctrl and Alt: Ctrl+Enter clicks, Ctrl+Tab moves the "
          "focus",
          "src/forms/qt/QtWindow.cpp",
          "          m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier)};",
          "          false, false};"),
    Fault("qt-button-auto-default",
          "Qt buttons are auto-default: Enter clicks them by itself, with Shift, Ctrl or Alt too",
          "src/forms/qt/QtControls.cpp",
          "button->setAutoDefault(false);",
          "button->setAutoDefault(true);"),
    Fault("qt-arrow-left-as-right",
          "Qt's left arrow key reaches the core as the right one",
          "src/forms/qt/QtWindow.cpp",
          "    case Qt::Key_Left: return Key::Left;",
          "    case Qt::Key_Left: return Key::Right;"),
    Fault("qt-enter-swallowed",
          "the Qt bridge swallows Enter: in the memo Return starts no new line",
          "src/forms/qt/QtWindow.cpp",
          "      return events::KeyDown(control, ToKey(e->key()), ToShift(e), e->isAutoRepeat());",
          "      return events::KeyDown(control, ToKey(e->key()), ToShift(e), e->isAutoRepeat()) ||\n"
          "             ToKey(e->key()) == Key::Enter;"),
    # --- The Windows API backend ---------------------------------------------------------
    Fault("win32-box-information-icon",
          "the Windows message box gets an information icon",
          "src/forms/win32/Win32Box.cpp",
          "MB_ICONERROR : 0;",
          "MB_ICONERROR : MB_ICONINFORMATION;"),
    Fault("win32-box-owner-modal",
          "the Windows box disables only its owner: other windows take clicks while it is open",
          "src/forms/win32/Win32Box.cpp",
          "      EnableWindow(window, FALSE);\n",
          ""),
    Fault("win32-memo-report-replaces-text",
          "Button2's lines replace the Windows memo's whole text instead of going at its end",
          "src/forms/win32/Win32Controls.cpp",
          "SendMessageW(memo, EM_SETSEL, end, static_cast<LPARAM>(end));",
          "SendMessageW(memo, EM_SETSEL, 0, static_cast<LPARAM>(end));"),
    Fault("win32-memo-reports-undoable",
          "appended report lines go into the Windows memo's undo: Ctrl+Z takes them away",
          "src/forms/win32/Win32Controls.cpp",
          "EM_REPLACESEL, FALSE,",
          "EM_REPLACESEL, TRUE,"),
    Fault("win32-memo-read-only",
          "the Windows memo is read-only: the user cannot type in it",
          "src/forms/win32/Win32Controls.cpp",
          "ES_MULTILINE | ES_WANTRETURN |",
          "ES_MULTILINE | ES_READONLY | ES_WANTRETURN |"),
    Fault("win32-return-char-dropped",
          "the Windows controls drop the Return character: in the memo Return starts no new line",
          "src/forms/win32/Win32Window.cpp",
          "      if (gDropNextChar) {\n",
          "      if (gDropNextChar || wParam == L'\\r') {\n"),
    Fault("win32-memo-no-wrap",
          "the Windows memo scrolls sideways (ES_AUTOHSCROLL): a long line runs out of sight",
          "src/forms/win32/Win32Controls.cpp",
          "ES_AUTOVSCROLL | ES_LEFT,",
          "ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_LEFT,"),
    Fault("win32-memo-no-auto-vscroll",
          "the Windows memo does not scroll by itself (no ES_AUTOVSCROLL): it takes no more lines "
          "than it shows",
          "src/forms/win32/Win32Controls.cpp",
          "ES_AUTOVSCROLL | ES_LEFT,",
          "ES_LEFT,"),
    Fault("win32-memo-vertical-scroll-bar",
          "the Windows memo has a vertical scroll bar",
          "src/forms/win32/Win32Controls.cpp",
          "ES_AUTOVSCROLL | ES_LEFT,",
          "ES_AUTOVSCROLL | ES_LEFT | WS_VSCROLL,"),
    Fault("win32-memo-no-border",
          "the Windows memo has no sunken edge",
          "src/forms/win32/Win32Controls.cpp",
          "                           WS_EX_CLIENTEDGE, parent);",
          "                           0, parent);"),
    Fault("win32-memo-default-limit",
          "the Windows memo keeps the edit control's default limit of some 30,000 characters",
          "src/forms/win32/Win32Controls.cpp",
          "      SendMessageW(window, EM_SETLIMITTEXT, 0, 0);\n",
          ""),
    Fault("win32-memo-caret-back-to-start",
          "after a report line the Windows memo's caret goes back to the start of the text",
          "src/forms/win32/Win32Controls.cpp",
          "  SendMessageW(memo, EM_SCROLLCARET, 0, 0);\n",
          "  SendMessageW(memo, EM_SETSEL, 0, 0);\n"),
    Fault("win32-memo-caret-selects-to-end",
          "the Windows memo's caret is put at the start with the text up to its end selected",
          "src/forms/win32/Win32Controls.cpp",
          "EM_SETSEL, static_cast<WPARAM>(position), position);",
          "EM_SETSEL, static_cast<WPARAM>(position), -1);"),
    Fault("win32-memo-background-button-face",
          "the Windows memo is painted on the button-face colour, not the system's window colour",
          "src/forms/win32/Win32Window.cpp",
          "return reinterpret_cast<LRESULT>(GetSysColorBrush(memo->Color));",
          "return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));"),
    Fault("win32-keys-lose-ctrl-and-alt",
          "Windows keys reach the core without Ctrl and Alt: Ctrl+Enter clicks, Ctrl+Tab moves "
          "the focus",
          "src/forms/win32/Win32Window.cpp",
          "GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};",
          "false, false};"),
    Fault("win32-arrow-left-as-right",
          "the Windows left arrow key reaches the core as the right one",
          "src/forms/win32/Win32Window.cpp",
          "    case VK_LEFT: return Key::Left;",
          "    case VK_LEFT: return Key::Right;"),
    Fault("win32-taken-key-still-types",
          "a key the core took still types its character: Tab out of the memo leaves a tab in it",
          "src/forms/win32/Win32Window.cpp",
          "    case WM_CHAR:\n      if (gDropNextChar) {\n        gDropNextChar = false;\n"
          "        return 0;\n      }\n      break;\n",
          ""),
    Fault("win32-font-cell-height",
          "Windows fonts are made with the cell height, so all text is drawn smaller",
          "src/forms/win32/Win32Fonts.cpp",
          "CreateFontW(-spec.PixelHeight,",
          "CreateFontW(spec.PixelHeight,"),
    Fault("win32-owned-windows-not-raised",
          "activating a window no longer raises its owned windows with it (Wine leaves them "
          "behind)",
          "src/forms/win32/Win32Window.cpp",
          "        PostMessageW(window, kRaiseOwned, 0, 0);\n",
          ""),
    Fault("win32-classic-box-face-never-carried",
          "a classic message box whose face lacks the report characters shows them as boxes",
          "src/forms/win32/Win32Box.cpp",
          "    Win32WidgetSet::Instance().ShowBoxTextLegibly(reinterpret_cast<HWND>(wParam));\n",
          ""),
    Fault("win32-box-off-centre",
          "the Windows boxes stand 40 pixels right of the centre of the active window's monitor",
          "src/forms/win32/Win32Box.cpp",
          "SetWindowPos(box, nullptr, p.X, p.Y,",
          "SetWindowPos(box, nullptr, p.X + 40, p.Y,"),
    Fault("win32-task-dialog-no-error-icon",
          "the error box drawn as a task dialog has no error icon",
          "src/forms/win32/Win32Box.cpp",
          "  if (spec.Icon == BoxIcon::Error) config.pszMainIcon = TD_ERROR_ICON;\n",
          ""),
    Fault("win32-task-dialog-not-cancellable",
          "the task dialog does not allow cancelling: its close box and Escape leave it open",
          "src/forms/win32/Win32Box.cpp",
          "config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;",
          "config.dwFlags = 0;"),
    Fault("win32-task-dialog-never",
          "the theme check is turned round: boxes are classic where task dialogs are drawn",
          "src/forms/win32/Win32Box.cpp",
          "api.IsAppThemed() && api.IsThemeActive();",
          "api.IsAppThemed() && !api.IsThemeActive();"),
    Fault("win32-box-keys-not-to-core",
          "keys in a Windows box no longer reach the core: Ctrl+C copies nothing under Wine and "
          "a task dialog's own layout on Windows",
          "src/forms/win32/Win32Box.cpp",
          "  const BoxKeys keys(spec, taskDialog);\n",
          ""),
    Fault("win32-task-dialog-escape-ignored",
          "Escape leaves a task dialog open under Wine",
          "src/forms/win32/Win32Box.cpp",
          "  if (!gKeysForTaskDialog || msg.wParam != VK_ESCAPE) return false;\n",
          "  if (!gKeysForTaskDialog || msg.wParam != VK_ESCAPE || msg.hwnd) return false;\n"),
    Fault("win32-throw-site-not-noted",
          "the throw wrapper notes nothing: the start-up failure box shows no real address",
          "src/forms/PlatformWindows.cpp",
          "  gThrowSite = __builtin_return_address(0);\n",
          ""),
    Fault("win32-throw-site-inside-call",
          "the start-up failure box shows the address one byte back, inside the call",
          "src/forms/PlatformWindows.cpp",
          "  gThrowSite = __builtin_return_address(0);\n",
          "  gThrowSite = static_cast<const char*>(__builtin_return_address(0)) - 1;\n"),
    Fault("win32-activation-restacks-main-window",
          "the activated window is put on top again along with its owned windows: under Wine "
          "with a window manager that sends back a position read mid-animation, and the "
          "restored main window leaves the screen",
          "src/forms/win32/Win32Window.cpp",
          "  constexpr UINT kOnlyOrder = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;\n",
          "  constexpr UINT kOnlyOrder = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;\n"
          "  if (!owned.empty()) SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kOnlyOrder);\n"),
    Fault("win32-startup-maximized-ignored",
          "started with a request to show it maximised, the main window comes up normal",
          "src/forms/win32/Win32Window.cpp",
          "::ShowWindow(window, SW_SHOWMAXIMIZED);",
          "::ShowWindow(window, SW_SHOW);"),
    Fault("win32-startup-minimized-activates",
          "started minimised without activation, the main window is activated all the same",
          "src/forms/win32/Win32Window.cpp",
          "::ShowWindow(window, SW_SHOWMINNOACTIVE);",
          "::ShowWindow(window, SW_SHOWMINIMIZED);"),
    Fault("win32-startup-request-dropped",
          "any other start-up request (`start /min`) is dropped: the main window comes up normal",
          "src/forms/win32/Win32Window.cpp",
          "::ShowWindow(window, StartupShowCommand());",
          "::ShowWindow(window, SW_SHOW);"),
    Fault("win32-dpi-change-ignored",
          "a window moved to a monitor at another DPI keeps its size there",
          "src/forms/win32/Win32Window.cpp",
          "      events::DpiChanged(control, HIWORD(wParam));\n",
          ""),
    Fault("win32-dpi-change-not-placed",
          "a window moved to a monitor at another DPI does not go where the system suggests",
          "src/forms/win32/Win32Window.cpp",
          "SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,",
          "SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOMOVE |"),
    Fault("rules-fallback-face-never",
          "a control whose face lacks the report characters never shows them in the carried face",
          "src/forms/Rules.h",
          "bool UseFallback() const { return FallbackMissing < OwnMissing; }",
          "bool UseFallback() const { return false && FallbackMissing < OwnMissing; }"),
    Fault("win32-memo-lines-own-face",
          "report lines added to the Windows memo are not weighed for the carried face",
          "src/forms/win32/Win32Controls.cpp",
          "  ShowLegibly(memo, text, false);\n",
          ""),
    Fault("win32-task-dialog-text-own-face",
          "the task dialog's text stays in its own face where that lacks the report characters",
          "src/forms/win32/Win32Box.cpp",
          "    Win32WidgetSet::Instance().ShowBoxTextLegibly(box);\n",
          ""),
    Fault("win32-message-box-text-own-face",
          "the message box's text stays in its own face where that lacks the report characters",
          "src/forms/win32/Win32Box.cpp",
          "    Win32WidgetSet::Instance().ShowBoxTextLegibly(reinterpret_cast<HWND>(wParam));\n",
          ""),
    Fault("win32-monitor-dpi-designed",
          "without GetDpiForWindow every window is made at the designed 96 dpi",
          "src/forms/win32/Win32Monitors.cpp",
          "      return static_cast<int>(dpiY);\n  }",
          "      return 96;\n  }"),
]


# ---------------------------------------------------------------------------------------------
# Output


def say(text=""):
    print(text, flush=True)


def duration(seconds):
    seconds = int(seconds)
    return f"{seconds // 60}m{seconds % 60:02d}s"


# ---------------------------------------------------------------------------------------------
# The scratch copy

SKIPPED_AT_TOP = {"build", ".git"}


def copy_tree(source, target):
    """Makes target hold what source holds (build/ and .git aside). A file is rewritten only
    when its content differs, and then with a new time stamp, so incremental builds see it."""
    source, target = Path(source), Path(target)
    wanted = set()
    for directory, dirs, files in os.walk(source):
        rel_dir = Path(directory).relative_to(source)
        if rel_dir == Path("."):
            dirs[:] = [d for d in dirs if d not in SKIPPED_AT_TOP]
        for name in dirs + files:
            rel = rel_dir / name
            wanted.add(rel)
            src, dst = source / rel, target / rel
            if src.is_symlink():
                link = os.readlink(src)
                if not dst.is_symlink() or os.readlink(dst) != link:
                    if dst.is_dir() and not dst.is_symlink():
                        shutil.rmtree(dst)
                    elif dst.exists() or dst.is_symlink():
                        dst.unlink()
                    os.symlink(link, dst)
            elif src.is_dir():
                dst.mkdir(parents=True, exist_ok=True)
            elif not dst.is_file() or dst.read_bytes() != src.read_bytes():
                shutil.copyfile(src, dst)
                shutil.copymode(src, dst)
        dirs[:] = [d for d in dirs if not (Path(directory) / d).is_symlink()]
    # What the working tree no longer has goes from the copy too.
    for directory, dirs, files in os.walk(target, topdown=False):
        rel_dir = Path(directory).relative_to(target)
        if rel_dir.parts and rel_dir.parts[0] in SKIPPED_AT_TOP:
            continue
        for name in files + dirs:
            rel = rel_dir / name
            if rel.parts[0] in SKIPPED_AT_TOP or rel in wanted:
                continue
            path = target / rel
            if path.is_dir() and not path.is_symlink():
                shutil.rmtree(path)
            else:
                path.unlink()


def export_committed(target):
    """The tree of the last commit, read from git without touching its index or work tree."""
    archive = subprocess.run(["git", "-C", str(REPO), "archive", "--format=tar", "HEAD"],
                             stdout=subprocess.PIPE, check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(archive)) as tar:
        if hasattr(tarfile, "data_filter"):
            tar.extractall(target, filter="data")
        else:
            tar.extractall(target)


def occurrences(root, fault):
    path = Path(root) / fault.file
    if not path.is_file():
        return None
    return path.read_text(encoding="utf-8").count(fault.search)


def stale_reason(root, fault):
    count = occurrences(root, fault)
    if count is None:
        return f"{fault.file} does not exist"
    if count != 1:
        return f"search text found {count} times in {fault.file}"
    return None


# ---------------------------------------------------------------------------------------------
# Running commands


def run_logged(command, cwd, log_path, timeout, env=None):
    """Runs command with its output in log_path, in a session of its own so that a run that
    outlives timeout is ended with everything it started. Returns (exit code or None on
    timeout, output)."""
    with open(log_path, "a", encoding="utf-8", errors="replace") as log:
        log.write(f"$ {' '.join(command)}\n")
        log.flush()
        start = log.tell()
        process = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            code = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            end_group(process)
            code = None
        except BaseException:
            end_group(process)
            raise
    with open(log_path, encoding="utf-8", errors="replace") as log:
        log.seek(start)
        output = log.read()
    return code, output


def end_group(process):
    """Ends a process this script started in a session of its own, with everything in its
    process group: first politely, then for good."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        pass
    time.sleep(1)
    try:
        os.killpg(process.pid, signal.SIGKILL)  # whatever of the group is still there
    except ProcessLookupError:
        pass
    process.wait()


FAILED_SECTION = re.compile(r"The following tests FAILED:\s*\n((?:[ \t]+\d+ - .*\n?)+)")
FAILED_ENTRY = re.compile(r"^\s*\d+ - (.+?) \(([^)]*)\)\s*$", re.M)
INNER_FAILURE = re.compile(r"^(?:FAILED: (\S+)|\[  FAILED  \] (\S+)|FAIL: (.+))$", re.M)


def first_failure(output):
    """The first test ctest reports failed, with the case inside it where the test runs many
    (x11.behaviour names the case it ran; smoke says which step)."""
    section = FAILED_SECTION.search(output)
    if not section:
        return None
    entry = FAILED_ENTRY.search(section.group(1))
    if not entry:
        return section.group(1).strip().splitlines()[0].strip()
    name, how = entry.group(1).split("  #")[0].strip(), entry.group(2)
    text = name if how == "Failed" else f"{name} ({how})"
    inner = INNER_FAILURE.search(test_output(output, name))
    if inner:
        detail = next(g for g in inner.groups() if g).strip()
        if detail not in name:
            text += f": {detail[:100]}"
    return text


def test_output(output, name):
    """What ctest printed for the failed run of one test: from its result line to the next
    line of ctest's own."""
    lines = output.splitlines()
    block = []
    for i, line in enumerate(lines):
        if re.search(r"Test\s+#\d+: " + re.escape(name) + r"\b.*\*\*\*", line):
            for following in lines[i + 1:]:
                if CTEST_LINE.match(following):
                    break
                block.append(following)
            break
    return "\n".join(block)


CTEST_LINE = re.compile(r"^\s*(Start\s+\d+:|\d+/\d+ Test\s+#|Test\s+#|\d+% tests passed)")


def first_compiler_error(output):
    lines = output.splitlines()
    for pattern in (r": (fatal )?error:", r"undefined reference", r"CMake Error", r"\berror\b"):
        for line in lines:
            if re.search(pattern, line):
                return line.strip()[:200]
    return "the build failed"


# ---------------------------------------------------------------------------------------------
# The builds


class Build:
    """One configured build of the scratch copy and the way its tests are run."""

    def __init__(self, name, scratch, args, logs):
        self.name = name  # the preset
        self.platform = "windows" if name.startswith("windows") else "linux"
        self.scratch = scratch
        self.args = args
        self.logs = logs
        self.env = None

    def configure(self):
        log = self.logs / f"setup-{self.name}.log"
        command = ["cmake", "--preset", self.name]
        if not self.args.no_werror:
            command.append("-DORVEX_WERROR=ON")  # as CI builds
        code, output = run_logged(command, self.scratch, log, 1800, self.env)
        if code != 0:
            raise SetupError(f"configuring {self.name} failed; see {log}")

    def build(self, log):
        """True when the build succeeded; the output goes to log."""
        code, output = run_logged(
            ["cmake", "--build", "--preset", self.name, f"-j{self.args.jobs}"],
            self.scratch, log, self.args.build_timeout, self.env)
        return code == 0, output

    def stages(self):
        """The ctest runs, quick tests first: the first that fails ends the test run."""
        timeout = ["--timeout", str(self.args.test_timeout)] if self.args.test_timeout else []
        # Tests left out by --exclude; the second stage may then have none left, which is fine.
        extra = f"|{self.args.exclude}" if self.args.exclude else ""
        exclude = ["-E", self.args.exclude] if self.args.exclude else []
        if self.name == "linux":
            common = ["ctest", "--preset", "linux", f"-j{self.args.jobs}", "--stop-on-failure"]
            slow = r"^x11\." if not self.args.package else r"^(x11|package)\."
            return [common + timeout + ["-E", r"^(x11|package)\." + extra],
                    common + timeout + ["-R", slow, "--no-tests=ignore"] + exclude]
        # As scripts/test-windows.sh runs them: one at a time, the smoke test last.
        common = ["ctest", "--preset", self.name, "--stop-on-failure"]
        return [common + timeout + ["-E", "^smoke$" + extra],
                common + timeout + ["-R", "^smoke$", "--no-tests=ignore"] + exclude]

    def test(self, log):
        """None when every test passed, else what failed first."""
        deadline = time.monotonic() + self.args.fault_timeout
        for command in self.stages():
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return "(the test run ran out of time)"
            code, output = run_logged(command, self.scratch, log, remaining, self.env)
            if code is None:
                return "(the test run ran out of time)"
            if code != 0:
                return first_failure(output) or f"ctest exited with {code}, see {log}"
        return None


class WindowsBuild(Build):
    """The windows-x64 build, its tests under wine64 on a private Xvfb server with one Wine
    server for the whole run, as scripts/test-windows.sh sets them up."""

    def __init__(self, scratch, args, logs):
        super().__init__("windows-x64", scratch, args, logs)
        self.xvfb = None
        self.env = dict(os.environ, WINEPREFIX=str(scratch / "build" / "wine"), WINEDEBUG="-all")

    def start_wine(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp"], pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_end)
        display = b""
        deadline = time.monotonic() + 10
        while not display.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 0.5)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                display += chunk
        os.close(read_end)
        if not display.strip():
            raise SetupError("Xvfb did not start for the Windows tests")
        self.env["DISPLAY"] = ":" + display.decode().strip()
        log = self.logs / "setup-windows-x64.log"
        # A Wine server started apart from CTest: one born inside a test would hold that test's
        # output open after it ends. The first program prepares the prefix.
        # Each prefix is prepared first (a preparation waits for its server's end) and then
        # served, as scripts/test-windows.sh does: the main one, and the prefixes at 144 dpi and
        # without CJK faces.
        fontconfig = str(self.scratch / "build" / "windows-x64" / "tests" / "behaviour" /
                         "without-system-cjk.conf")
        wine_run = [str(self.scratch / "scripts" / "wine-run.sh"), "cmd", "/c", "exit"]
        for prefix, variables in (("wine", {}),
                                  ("wine-144", {"ORVEX_WINE_DPI": "144",
                                                "ORVEX_WINE_FONTCONFIG": fontconfig}),
                                  ("wine-without-cjk", {"ORVEX_WINE_FONTCONFIG": fontconfig})):
            env = dict(self.env, WINEPREFIX=str(self.scratch / "build" / prefix), **variables)
            for command, limit in ((wine_run, 600), (["wineserver", "-w"], 120),
                                   (["wineserver", "-p"], 60), (wine_run, 600)):
                code, _ = run_logged(command, self.scratch, log, limit, env)
                if code is None:
                    raise SetupError(f"{' '.join(command)} in the Wine prefix {prefix} did not "
                                     f"end within {limit} s; see {log}")
                if code != 0:
                    raise SetupError(f"{' '.join(command)} in the Wine prefix {prefix} failed "
                                     f"(exit status {code}); see {log}")

    def stop_wine(self):
        if self.xvfb is None:
            return
        for prefix in ("wine-144", "wine-without-cjk", "wine"):
            subprocess.run(["wineserver", "-k"],
                           env=dict(self.env, WINEPREFIX=str(self.scratch / "build" / prefix)),
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60, check=False)
        end_group(self.xvfb)
        self.xvfb = None


class SetupError(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# One fault


@dataclasses.dataclass
class Result:
    fault: Fault
    status: str  # caught, UNCAUGHT, compiler, not-run, stale
    detail: str = ""
    seconds: float = 0.0


def try_fault(fault, scratch, builds, logs):
    """Plants the fault, runs the builds that can show it, and puts the file back."""
    path = scratch / fault.file
    original = path.read_bytes()
    text = original.decode("utf-8")
    if text.count(fault.search) != 1:
        return Result(fault, "stale", stale_reason(scratch, fault))
    relevant = [b for b in builds if fault.platform in ("both", b.platform)]
    if not relevant:
        return Result(fault, "not-run", "needs --windows")
    path.write_text(text.replace(fault.search, fault.replace), encoding="utf-8")
    try:
        for build in relevant:
            build_log = logs / f"{fault.id}.{build.name}.build.log"
            ok, output = build.build(build_log)
            if not ok:
                return Result(fault, "compiler",
                              f"{build.name} build: {first_compiler_error(output)}")
            failure = build.test(logs / f"{fault.id}.{build.name}.test.log")
            if failure:
                return Result(fault, "caught", f"{build.name}: {failure}")
        return Result(fault, "UNCAUGHT", " and ".join(b.name for b in relevant))
    finally:
        # Written anew (a new time stamp), so the next build compiles the original again.
        path.write_bytes(original)


LABELS = {"caught": "caught", "UNCAUGHT": "UNCAUGHT", "compiler": "caught by the compiler",
          "not-run": "not run", "stale": "STALE"}


def report_line(index, total, result, width):
    head = f"[{index:>{len(str(total))}}/{total}] {result.fault.id:<{width}} "
    label = LABELS[result.status]
    if result.status == "not-run":
        label = f"not run ({result.detail})"
        detail = ""
    else:
        detail = f"  {result.detail}" if result.detail and result.status != "UNCAUGHT" else ""
    timing = f"  ({duration(result.seconds)})" if result.seconds >= 1 else ""
    return f"{head}{label}{detail}{timing}"


# ---------------------------------------------------------------------------------------------
# Main


def parse_args():
    parser = argparse.ArgumentParser(
        description="Plants faults into a scratch copy of Orvex one at a time, rebuilds, runs "
                    "the tests and reports which faults no test caught.")
    parser.add_argument("--list", action="store_true", help="list the faults and exit")
    parser.add_argument("--only", metavar="ID[,ID...]", help="try only these faults")
    parser.add_argument("--windows", action="store_true",
                        help="also build windows-x64 and run its tests under wine64: the Windows "
                             "backend's faults, and core faults the Linux tests miss")
    parser.add_argument("--committed", action="store_true",
                        help="copy the last commit instead of the working tree (when the "
                             "working tree is in the middle of a change and does not build)")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    parser.add_argument("--scratch", metavar="DIR",
                        help="the scratch folder (default: a new one under /tmp); when given it "
                             "is kept, and a build already in it is reused")
    parser.add_argument("--logs", metavar="DIR",
                        help="where the build and test logs go (default: a new folder under "
                             "/tmp, kept)")
    parser.add_argument("--no-baseline", action="store_true",
                        help="skip the test run of the unmodified copy (only if you know it "
                             "passes: a failing suite makes every fault look caught)")
    parser.add_argument("--exclude", metavar="REGEX",
                        help="leave out the tests whose names match (ctest -E), e.g. one that "
                             "fails on the unmodified copy for reasons of its own; say so when "
                             "you report the result")
    parser.add_argument("--package", action="store_true",
                        help="include the package tests, which install the .deb into the system")
    parser.add_argument("--no-werror", action="store_true",
                        help="configure without ORVEX_WERROR (CI treats warnings as errors)")
    parser.add_argument("--jobs", type=int, default=2, help="parallel build and test jobs (2)")
    parser.add_argument("--test-timeout", type=int,
                        help="seconds a test without a limit of its own may take (default: the "
                             "project's own limits)")
    parser.add_argument("--fault-timeout", type=int, default=2400,
                        help="seconds a fault's whole test run may take (2400)")
    parser.add_argument("--build-timeout", type=int, default=3600,
                        help="seconds one build may take (3600)")
    return parser.parse_args()


def select_faults(args):
    ids = [f.id for f in FAULTS]
    assert len(ids) == len(set(ids)), "fault ids must be unique"
    if not args.only:
        return list(FAULTS)
    wanted = [i.strip() for i in args.only.split(",") if i.strip()]
    unknown = [i for i in wanted if i not in ids]
    if unknown:
        sys.exit(f"unknown fault id(s): {', '.join(unknown)}\nknown: {', '.join(ids)}")
    return [f for f in FAULTS if f.id in wanted]


def list_faults(faults, root):
    width = max(len(f.id) for f in faults)
    for f in faults:
        stale = stale_reason(root, f)
        mark = f"  STALE: {stale}" if stale else ""
        say(f"{f.id:<{width}}  {f.platform:<7}  {f.file}{mark}")
        say(f"{'':<{width}}  {f.description}")
    stale = sum(1 for f in faults if stale_reason(root, f))
    say(f"\n{len(faults)} faults, {stale} stale")


def main():
    args = parse_args()
    faults = select_faults(args)
    if args.list:
        if args.committed:
            with tempfile.TemporaryDirectory(prefix="orvex-head-") as head:
                export_committed(head)
                list_faults(faults, Path(head))
        else:
            list_faults(faults, REPO)
        return 0

    if args.scratch:
        scratch = Path(args.scratch).resolve()
        keep = True
    else:
        scratch = Path(tempfile.mkdtemp(prefix="orvex-faults-"))
        keep = args.keep
    if scratch == REPO or REPO in scratch.parents:
        sys.exit(f"the scratch folder must lie outside the working tree: {scratch}")
    logs = Path(args.logs).resolve() if args.logs else Path(
        tempfile.mkdtemp(prefix="orvex-fault-logs-"))
    logs.mkdir(parents=True, exist_ok=True)

    say(f"working tree: {REPO}" + (" (its last commit)" if args.committed else ""))
    if args.exclude:
        say(f"tests left out: {args.exclude}")
    say(f"scratch copy: {scratch}")
    say(f"logs:         {logs}")
    scratch.mkdir(parents=True, exist_ok=True)
    if args.committed:
        with tempfile.TemporaryDirectory(prefix="orvex-head-") as head:
            export_committed(head)
            copy_tree(head, scratch)
    else:
        copy_tree(REPO, scratch)

    linux = Build("linux", scratch, args, logs)
    builds = []
    needs_linux = any(f.platform in ("linux", "both") for f in faults)
    needs_windows = args.windows and any(f.platform in ("windows", "both") for f in faults)
    if needs_linux:
        builds.append(linux)
    windows = None
    if needs_windows:
        windows = WindowsBuild(scratch, args, logs)
        builds.append(windows)

    results = []
    started = time.monotonic()
    try:
        for build in builds:
            say(f"== {build.name}: configure and build")
            build.configure()
            ok, output = build.build(logs / f"setup-{build.name}.log")
            if not ok:
                raise SetupError(f"the unmodified copy does not build ({build.name}): "
                                 f"{first_compiler_error(output)}; "
                                 f"see {logs}/setup-{build.name}.log")
            if isinstance(build, WindowsBuild):
                say("== windows-x64: starting Xvfb and the Wine server")
                build.start_wine()
            if not args.no_baseline:
                say(f"== {build.name}: the tests on the unmodified copy")
                t0 = time.monotonic()
                failure = build.test(logs / f"baseline-{build.name}.test.log")
                if failure:
                    raise SetupError(f"the unmodified copy fails its tests ({build.name}): "
                                     f"{failure}; see {logs}/baseline-{build.name}.test.log")
                say(f"   all passed ({duration(time.monotonic() - t0)})")

        say(f"== {len(faults)} faults")
        width = max(len(f.id) for f in faults)
        for index, fault in enumerate(faults, 1):
            t0 = time.monotonic()
            result = try_fault(fault, scratch, builds, logs)
            result.seconds = time.monotonic() - t0
            results.append(result)
            say(report_line(index, len(faults), result, width))
    except SetupError as error:
        say(f"SETUP FAILED: {error}")
        return 2
    except KeyboardInterrupt:
        say("interrupted")
        return 130
    finally:
        if windows is not None:
            windows.stop_wine()
        if not keep:
            shutil.rmtree(scratch, ignore_errors=True)
        else:
            say(f"scratch copy kept: {scratch}")

    say()
    say(f"== summary ({duration(time.monotonic() - started)})")
    groups = [("UNCAUGHT", "UNCAUGHT: no test failed"),
              ("caught", "caught by a test"),
              ("compiler", "caught by the compiler"),
              ("not-run", "not run (need --windows)"),
              ("stale", "STALE: the search text no longer matches; update the table")]
    for status, title in groups:
        chosen = [r for r in results if r.status == status]
        if not chosen:
            continue
        say(f"{title}: {len(chosen)}")
        if status in ("UNCAUGHT", "compiler", "stale"):
            for r in chosen:
                say(f"  {r.fault.id}: {r.fault.description}"
                    + (f" [{r.detail}]" if r.detail and status != "UNCAUGHT" else "")
                    + (f" (ran on {r.detail})" if status == "UNCAUGHT" else ""))
    say(f"logs: {logs}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
