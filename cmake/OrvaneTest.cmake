# orvane_test(<name>
#             [WIDGETS]            a QApplication on the offscreen platform (support/WidgetTestMain)
#             [MAIN <file>]        another main() of the test's own
#             [PRIVATE_BUS]        inside a session bus of its own, with no activatable services
#             [WRAPPER <command>]  run through this command (a namespace, for example)
#             [LIBRARIES <target>...]   the libraries under test (test support always comes along)
#             [PROGRAMS <MACRO=target>...]  programs the test starts: built first, their paths
#                                           given to the code as string macros
#             [DEPENDS <target>...]         programs the test finds beside itself: built first
#             [ENVIRONMENT <VAR=value>...]  more of the test's environment
#             [FIXTURES <name>...]          ctest fixtures it needs
#             SOURCES <file>...)
#
# One executable per topic, each its own ctest entry, run without a display.
find_program(DBUS_RUN_SESSION dbus-run-session REQUIRED)

function(orvane_test name)
  cmake_parse_arguments(PARSE_ARGV 1 test "WIDGETS;PRIVATE_BUS" "MAIN;WRAPPER"
                        "LIBRARIES;PROGRAMS;DEPENDS;ENVIRONMENT;FIXTURES;SOURCES")
  if(test_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orvane_test(${name}): unknown arguments ${test_UNPARSED_ARGUMENTS}")
  endif()
  set(main ${test_MAIN})
  if(test_WIDGETS AND NOT main)
    set(main ${PROJECT_SOURCE_DIR}/tests/support/WidgetTestMain.cpp)
  endif()
  add_executable(${name} ${main} ${test_SOURCES})
  target_link_libraries(${name} PRIVATE orvane_test_support ${test_LIBRARIES})
  # The headers precompiled for the tests with windows or without. A program that has the GUI
  # module without the widgets compiles QTest otherwise than both, and precompiles nothing.
  if(test_WIDGETS OR "orvane_ui_test_support" IN_LIST test_LIBRARIES)
    orvane_reuse_precompiled_headers(${name} orvane_ui_test_support)
  elseif(NOT test_LIBRARIES MATCHES "Qt6::Gui|orvane_desktop")
    orvane_reuse_precompiled_headers(${name} orvane_test_support)
  endif()
  foreach(program IN LISTS test_PROGRAMS)
    string(REPLACE "=" ";" parts ${program})
    list(GET parts 0 macro)
    list(GET parts 1 target)
    add_dependencies(${name} ${target})
    target_compile_definitions(${name} PRIVATE ${macro}="$<TARGET_FILE:${target}>")
  endforeach()

  if(test_DEPENDS)
    add_dependencies(${name} ${test_DEPENDS})
  endif()

  set(command $<TARGET_FILE:${name}>)
  if(test_PRIVATE_BUS)
    set(command ${DBUS_RUN_SESSION}
        --config-file=${PROJECT_SOURCE_DIR}/tests/support/private-session-bus.conf -- ${command})
  endif()
  add_test(NAME ${name} COMMAND ${test_WRAPPER} ${command})
  set(environment "QT_QPA_PLATFORM=offscreen" "ORVANE_BUILD_DIR=${CMAKE_BINARY_DIR}")
  foreach(variable IN LISTS test_ENVIRONMENT)
    string(REGEX REPLACE "=.*" "" variable_name ${variable})
    list(FILTER environment EXCLUDE REGEX "^${variable_name}=")
    list(APPEND environment ${variable})
  endforeach()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 600)
  # Programs that need no window and start no copy of the program build without the window
  # layer: they are the suite that the sanitized build runs (the windowless_tests target).
  set(windowless TRUE)
  if(test_WIDGETS OR test_FIXTURES OR test_LIBRARIES MATCHES "orvane_(ui|windowed|desktop)"
     OR test_PROGRAMS MATCHES "orvane-deploy")
    set(windowless FALSE)
  endif()
  if(windowless)
    set_tests_properties(${name} PROPERTIES LABELS windowless)
    set_property(GLOBAL APPEND PROPERTY ORVANE_WINDOWLESS_TESTS ${name})
  endif()
  if(test_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${test_FIXTURES}")
  endif()
endfunction()
