# The window test table: one source for both window systems. The caller names its driver
# (driver_qt.cpp or driver_win32.cpp) and what it links.
set(QUORPEL_WINDOW_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})

function(quorpel_window_suite name)
    add_executable(window_tool_stand_in ${QUORPEL_WINDOW_TEST_DIR}/tool_stand_in.cpp)
    set(sources main.cpp main_window_test.cpp memo_test.cpp output_view_test.cpp replace_test.cpp
        runs_test.cpp toolkit_test.cpp window_arguments_test.cpp window_fixture.cpp)
    if(TARGET quorpel)
        list(APPEND sources real_tool_test.cpp)
        add_dependencies(window_tool_stand_in quorpel)
    endif()
    list(TRANSFORM sources PREPEND ${QUORPEL_WINDOW_TEST_DIR}/)
    add_executable(${name} ${sources} ${ARGN})
    target_link_libraries(${name} PRIVATE main_window window_arguments GTest::gtest)
    add_dependencies(${name} window_tool_stand_in)
endfunction()
