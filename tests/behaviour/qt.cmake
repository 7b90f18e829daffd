# The behaviour tests on the Qt backend. Compiled once, linked twice: for Qt's offscreen
# platform and for a real X server.
# The driver talks to the X server itself (activation as the user gives it, the stacking
# order), whatever the backend was built with.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
# The Quit event is Qt's own way of passing on the desktop's request to quit.
add_library(behaviour-objects OBJECT DriverQt.cpp DesktopQuitTest.cpp ThemeChangeTest.cpp
                                         ${behaviour_tests})
target_link_libraries(behaviour-objects PUBLIC orvex-units forms-backend Qt6::Test GTest::gtest
                                               PkgConfig::XCB)
target_include_directories(behaviour-objects PRIVATE ../support)
target_compile_definitions(behaviour-objects PRIVATE
  ORVEX_STARTUP_FAILURE_EXE="$<TARGET_FILE:startup-failure>")

# The program starts with the title it takes from its executable's name: named like this, the
# test programs take the program's own title, "Orvex".
foreach(variant behaviour-tests behaviour-tests-x11)
  add_executable(${variant})
  target_link_libraries(${variant} PRIVATE behaviour-objects forms-backend test-main)
  set_target_properties(${variant} PROPERTIES OUTPUT_NAME Orvex.${variant})
  add_dependencies(${variant} startup-failure)
endforeach()

# The program's start with a failure injected, run by the tests above as a process of its own.
add_executable(startup-failure StartupFailureMain.cpp DriverQt.cpp ../support/FailingAllocator.cpp)
target_include_directories(startup-failure PRIVATE ../support)
target_link_libraries(startup-failure PRIVATE orvex-units forms-backend Qt6::Test GTest::gtest
                                              PkgConfig::XCB)

gtest_discover_tests(behaviour-tests
  TEST_PREFIX "offscreen."
  TEST_FILTER "-TwoMonitors.*"
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120
  DISCOVERY_TIMEOUT 30)

# The same tests on a real X server with a window manager, where activation, focus and
# modality come from the window system; each test on a fresh server (see with-x11.sh), so that
# none inherits the window manager's state from the one before. The long random walks stay on
# the offscreen platform: they check the program against its model, not the window system.
# Boxes in their own frame are not tried here: an X11 window manager frames every window, so
# there a box never draws its own (the offscreen platform and the weston test try it).
set_target_properties(behaviour-tests-x11 PROPERTIES
  CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/x11/with-x11.sh)
gtest_discover_tests(behaviour-tests-x11
  TEST_PREFIX "x11."
  TEST_FILTER "-Seeds/RandomWalk.*:TwoMonitors.*:*OwnFrame*"
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 180 LABELS x11
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 120)

# The tests that need two monitors side by side, on each platform given two: the offscreen
# platform's screens from a configuration file, and two RandR monitors on one X screen.
add_test(NAME offscreen.TwoMonitors
  COMMAND behaviour-tests --gtest_filter=TwoMonitors.*)
set_tests_properties(offscreen.TwoMonitors PROPERTIES TIMEOUT 120 ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/two-monitors.json")
add_test(NAME x11.TwoMonitors
  COMMAND ${PROJECT_SOURCE_DIR}/tests/x11/with-x11.sh
          ${PROJECT_SOURCE_DIR}/tests/scaling/two-screens.sh env QT_QPA_PLATFORM=xcb
          $<TARGET_FILE:behaviour-tests-x11> --gtest_filter=TwoMonitors.*)
set_tests_properties(x11.TwoMonitors PROPERTIES TIMEOUT 180 LABELS x11
  ENVIRONMENT "ORVEX_XVFB_SCREENS=-screen 0 2560x1024x24")

# The built program itself, started and used as a person would.
add_test(NAME x11.smoke
  COMMAND ${PROJECT_SOURCE_DIR}/tests/x11/with-x11.sh ${PROJECT_SOURCE_DIR}/tests/smoke/smoke.sh
          $<TARGET_FILE:Orvex>)
set_tests_properties(x11.smoke PROPERTIES TIMEOUT 300 LABELS x11)

# A termination signal (the session ending, Ctrl+C) ends the built program as closing its main
# window does: exit code 0.
add_test(NAME x11.session-end
  COMMAND ${PROJECT_SOURCE_DIR}/tests/x11/with-x11.sh ${PROJECT_SOURCE_DIR}/tests/x11/session-end.sh
          $<TARGET_FILE:Orvex>)
set_tests_properties(x11.session-end PROPERTIES TIMEOUT 300 LABELS x11
  ENVIRONMENT QT_QPA_PLATFORM=xcb)

# The box's caption as the window manager reads it, with the program copied under other names:
# the title computed from the name, an empty one included.
add_test(NAME x11.box-caption
  COMMAND ${PROJECT_SOURCE_DIR}/tests/x11/with-x11.sh ${PROJECT_SOURCE_DIR}/tests/x11/box-caption.sh
          $<TARGET_FILE:Orvex>)
set_tests_properties(x11.box-caption PROPERTIES TIMEOUT 300 LABELS x11
  ENVIRONMENT QT_QPA_PLATFORM=xcb)

# Started where no thread can be started, the program fails as out of memory with exit code 1
# instead of waiting for ever. The limit on address space it needs leaves no room for the
# sanitizers' shadow memory.
if(NOT ORVEX_SANITIZE)
  add_test(NAME x11.no-threads
    COMMAND ${PROJECT_SOURCE_DIR}/tests/x11/with-x11.sh ${PROJECT_SOURCE_DIR}/tests/x11/no-threads.sh
            $<TARGET_FILE:Orvex>)
  set_tests_properties(x11.no-threads PROPERTIES TIMEOUT 300 LABELS x11
    ENVIRONMENT QT_QPA_PLATFORM=xcb)
endif()

# The task list's view on X11 (libwnck, as desktop panels read it): the main window alone,
# whatever secondary windows and boxes are open.
add_test(NAME x11.taskbar
  COMMAND ${PROJECT_SOURCE_DIR}/tests/x11/with-x11.sh /usr/bin/python3
          ${PROJECT_SOURCE_DIR}/tests/x11/taskbar.py $<TARGET_FILE:Orvex>)
set_tests_properties(x11.taskbar PROPERTIES TIMEOUT 300 LABELS x11
  ENVIRONMENT QT_QPA_PLATFORM=xcb)

# The desktop matrix: one check on each X11 window manager people run (tests/x11/desktop.sh
# starts it in a fresh session), driven by real keys and clicks: a focus you can see, the
# secondary windows in front of the main window, the task list, the box's allowed actions and
# its place 20 times, minimised windows brought back.
foreach(wm openbox icewm xfwm4 kwin mutter)
  add_test(NAME x11.desktop.${wm}
    COMMAND ${PROJECT_SOURCE_DIR}/tests/x11/desktop.sh ${wm} /usr/bin/python3
            ${PROJECT_SOURCE_DIR}/tests/x11/desktop_check.py $<TARGET_FILE:Orvex>)
  # Button1 as the check saw it, unfocused, focused and left (and the screen if it gave up).
  set_tests_properties(x11.desktop.${wm} PROPERTIES TIMEOUT 420 LABELS x11
    ENVIRONMENT ORVEX_DESKTOP_SHOTS=${CMAKE_BINARY_DIR}/desktop-shots)
endforeach()

# A real screen reader (Orca, speaking into its debug log) on openbox while the keyboard road
# runs: what it says for every window, control and box. A screen reader that listens to the
# keys leaves Qt's AT-SPI bridge holding copies of key events at the end: in a sanitizer build
# that leak of Qt's own is set aside as on Wayland (lsan.supp).
add_test(NAME x11.orca
  COMMAND ${PROJECT_SOURCE_DIR}/tests/x11/desktop.sh openbox /usr/bin/python3
          ${PROJECT_SOURCE_DIR}/tests/x11/orca_check.py $<TARGET_FILE:Orvex>)
set_tests_properties(x11.orca PROPERTIES TIMEOUT 300 LABELS x11 ENVIRONMENT
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/wayland/lsan.supp;ASAN_OPTIONS=fast_unwind_on_malloc=0")

# What a screen reader reads on X11 (AT-SPI, on a private session bus): windows as frames named
# by their captions, the text area named with its text, the buttons, the box as a modal alert,
# and the focus moves.
add_test(NAME x11.atspi
  COMMAND ${PROJECT_SOURCE_DIR}/tests/x11/with-x11.sh ${PROJECT_SOURCE_DIR}/tests/x11/atspi.sh
          $<TARGET_FILE:Orvex>)
set_tests_properties(x11.atspi PROPERTIES TIMEOUT 300 LABELS x11)

# The built program on Wayland (weston, headless): it starts, draws its main window, publishes
# its accessibility tree and ends with exit code 0 when the session ends.
add_test(NAME wayland.weston
  COMMAND ${PROJECT_SOURCE_DIR}/tests/wayland/weston.sh $<TARGET_FILE:Orvex>)
set_tests_properties(wayland.weston PROPERTIES TIMEOUT 300 LABELS wayland)

# The keyboard road on Wayland (sway, headless, as an unprivileged user, with a virtual
# keyboard): Tab, Shift+Tab, Enter and Space through both windows and the boxes, what shows
# read through AT-SPI, the boxes made unresizable children of their owner; closing the main
# window ends the program with exit code 0. In a sanitizer build, Qt's own leak (lsan.supp) is
# told apart by the full stack of each allocation, which Qt's libraries only give when walked
# slowly.
add_test(NAME wayland.sway
  COMMAND ${PROJECT_SOURCE_DIR}/tests/wayland/sway.sh $<TARGET_FILE:Orvex>)
set_tests_properties(wayland.sway PROPERTIES TIMEOUT 300 LABELS wayland
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/wayland/lsan.supp;ASAN_OPTIONS=fast_unwind_on_malloc=0")

# The focused button shown on screen at twice the size, and in the palette a desktop's
# platform theme gives (GTK's), as well as in Qt's own at scale 1 (above).
foreach(look "scale2|QT_SCALE_FACTOR=2" "gtk3|QT_QPA_PLATFORMTHEME=gtk3")
  string(REPLACE "|" ";" look "${look}")
  list(GET look 0 name)
  list(GET look 1 setting)
  add_test(NAME x11.focus-shown.${name}
    COMMAND ${PROJECT_SOURCE_DIR}/tests/x11/with-x11.sh env QT_QPA_PLATFORM=xcb ${setting}
            $<TARGET_FILE:behaviour-tests-x11>
            --gtest_filter=ProgramTest.AButtonShowsOnScreenWhileItHasTheFocus)
  set_tests_properties(x11.focus-shown.${name} PROPERTIES TIMEOUT 180 LABELS x11)
endforeach()
