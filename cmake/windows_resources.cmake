# Every program of the Windows build, tests included, carries the same icon and manifest (UTF-8 as
# the active code page). The resource is compiled once, at configure time, into an object that the
# linker takes into every executable.
set(resource_dir ${PROJECT_SOURCE_DIR}/packaging/windows)
set(resource_object ${PROJECT_BINARY_DIR}/program_resources.o)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${resource_dir}/program.rc ${resource_dir}/program.manifest
             ${PROJECT_SOURCE_DIR}/packaging/icons/quorpel.ico)
execute_process(
    COMMAND ${CMAKE_RC_COMPILER} -O coff -I ${resource_dir} ${resource_dir}/program.rc
            ${resource_object}
    WORKING_DIRECTORY ${resource_dir}
    RESULT_VARIABLE resource_result
    ERROR_VARIABLE resource_error)
if(NOT resource_result EQUAL 0)
    message(FATAL_ERROR "windres could not compile program.rc: ${resource_error}")
endif()
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${resource_object}")
