# The behaviour tests on the Windows API backend, run under Wine in the cross build. The test
# programs carry the program's manifest, so they run with the same DPI awareness and common
# controls as Orvex.exe.
set(driver DriverWin32.cpp)
# Scaling to the DPI through the messages only Windows sends, and the report texts read off
# the screen as the system drew them.
add_executable(behaviour-tests ${driver} ${behaviour_tests} DpiTest.cpp LegibleReportsTest.cpp)
target_link_libraries(behaviour-tests PRIVATE orvex-units forms-backend orvex-resources
                                              test-main)
# The program takes its title from its executable's name: named like this, the test program
# takes the program's own title, "Orvex".
set_target_properties(behaviour-tests PROPERTIES OUTPUT_NAME Orvex.behaviour-tests)
target_include_directories(behaviour-tests PRIVATE ../support ../support/win32)
target_compile_definitions(behaviour-tests PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# The program's start with a failure injected, run by the tests above as a process of its own.
add_executable(startup-failure StartupFailureMain.cpp ${driver} ../support/FailingAllocator.cpp)
target_include_directories(startup-failure PRIVATE ../support)
target_link_libraries(startup-failure PRIVATE orvex-units forms-backend orvex-resources
                                              GTest::gtest)
target_compile_definitions(startup-failure PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
add_dependencies(behaviour-tests startup-failure)
# Under Wine the tests start it by its Windows path: Wine shows the root of the Unix file
# system as drive Z:.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(startup_failure "Z:$<TARGET_FILE:startup-failure>")
else()
  set(startup_failure "$<TARGET_FILE:startup-failure>")
endif()
target_compile_definitions(behaviour-tests PRIVATE ORVEX_STARTUP_FAILURE_EXE="${startup_failure}")

# Each step of the random walk waits for Wine to go quiet, so it walks fewer steps here.
# The prefixes report Windows 7 (scripts/wine-run.sh), where a form makes its window as it is
# first shown.
gtest_discover_tests(behaviour-tests
  TEST_PREFIX "win32."
  # Wine's desktop is one monitor; the reports without Chinese faces run below.
  TEST_FILTER "-TwoMonitors.*:WithoutSystemCjk/*"
  DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 300 ENVIRONMENT "ORVEX_WALK_STEPS=400"
             ENVIRONMENT_MODIFICATION "ORVEX_WINDOWS_MADE=set:when-shown")

# The failure and DPI tests again where the system reports Windows 8.1, and a form makes its
# window as it is constructed to learn its monitor's DPI. Wine takes the version per program
# name: the prefixes give 8.1 to a copy of the test program named Orvex.win81-tests.exe.
set(win81_tests "$<TARGET_FILE_DIR:behaviour-tests>/Orvex.win81-tests.exe")
add_custom_command(TARGET behaviour-tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:behaviour-tests> ${win81_tests})
foreach(name FailureTest.WindowsAreMadeWhenTheSystemMakesThem
             FailureTest.Button3WhenTheWindowCannotBeMade FailureTest.Button3WhenTheWindowCannotBeShown
             FailureTest.Button1WhenTheWindowCannotBeMade FailureTest.Button1WhenTheWindowCannotBeShown
             Windows/Dpi.WindowsControlsAndTextAreTheDesignedSizeTimesTheDpi/WithGetDpiForWindow
             Windows/Dpi.AMoveToAMonitorAtAnotherDpiTakesItsSizeAndBack/WithGetDpiForWindow)
  add_test(NAME win32.win81.${name}
           COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${win81_tests} --gtest_filter=${name})
  set_tests_properties(win32.win81.${name} PROPERTIES TIMEOUT 300
                       ENVIRONMENT "ORVEX_WINDOWS_MADE=at-construction")
endforeach()

# The scaling tests once more in a second Wine prefix whose system runs at 144 dpi, one and a
# half times the designed 96, and the reports' legibility where Wine reaches no face with
# Chinese characters, at 144 dpi and at 96. scripts/test-windows.sh makes and serves the
# prefixes with scripts/wine-run.sh: the system's DPI from ORVEX_WINE_DPI, and the fonts through
# a fontconfig file that lists only Wine's own faces and DejaVu (wine-without-cjk.conf.in, given
# as ORVEX_WINE_FONTCONFIG), with no link from Tahoma to a CJK face. One variable in each of ENVIRONMENT and ENVIRONMENT_MODIFICATION:
# gtest_discover_tests (CMake 3.25) hands a property's list on as separate arguments.
configure_file(wine-without-cjk.conf.in without-system-cjk.conf @ONLY)
set(ORVEX_WINE_PREFIX_144 "${PROJECT_SOURCE_DIR}/build/wine-144"
    CACHE PATH "The Wine prefix at 144 dpi with no CJK face, made by scripts/test-windows.sh")
set(ORVEX_WINE_PREFIX_WITHOUT_CJK "${PROJECT_SOURCE_DIR}/build/wine-without-cjk"
    CACHE PATH "The Wine prefix with no CJK face, made by scripts/test-windows.sh")
gtest_discover_tests(behaviour-tests
  TEST_PREFIX "win32.dpi144."
  TEST_FILTER "Windows/Dpi.*:WithoutSystemCjk/*"
  DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 300 ENVIRONMENT "ORVEX_WINE_DPI=144"
             ENVIRONMENT_MODIFICATION "WINEPREFIX=set:${ORVEX_WINE_PREFIX_144}")
gtest_discover_tests(behaviour-tests
  TEST_PREFIX "win32.without-cjk."
  TEST_FILTER "WithoutSystemCjk/*"
  DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 300
             ENVIRONMENT_MODIFICATION "WINEPREFIX=set:${ORVEX_WINE_PREFIX_WITHOUT_CJK}")
