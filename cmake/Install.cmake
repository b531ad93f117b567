# Install layout: the window and the tool side by side in lib/quorpel (the window runs the tool
# found beside itself), a link on the PATH, and a desktop entry. CPack makes a .deb of the same.
set(QUORPEL_PROGRAM_DIR lib/quorpel)

if(TARGET quorpel-gui)
    install(TARGETS quorpel-gui RUNTIME DESTINATION ${QUORPEL_PROGRAM_DIR})
    # A relative link, so the tree works under any prefix; the program finds its real folder
    # through /proc/self/exe, which the link does not change.
    set(launcher ${CMAKE_BINARY_DIR}/launcher/quorpel-gui)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
    file(CREATE_LINK ../${QUORPEL_PROGRAM_DIR}/quorpel-gui ${launcher} SYMBOLIC)
    install(FILES ${launcher} DESTINATION bin)
    install(FILES ${CMAKE_SOURCE_DIR}/app/quorpel.desktop DESTINATION share/applications)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/quorpel.svg
            DESTINATION share/icons/hicolor/scalable/apps)
endif()

if(TARGET quorpel)
    install(TARGETS quorpel RUNTIME DESTINATION ${QUORPEL_PROGRAM_DIR})
    set(tool_launcher ${CMAKE_BINARY_DIR}/launcher/quorpel)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
    file(CREATE_LINK ../${QUORPEL_PROGRAM_DIR}/quorpel ${tool_launcher} SYMBOLIC)
    install(FILES ${tool_launcher} DESTINATION bin)
endif()

# Manual pages, gzipped as Debian keeps them; the Windows build carries its usage in readme.txt.
if(NOT WIN32)
    find_program(QUORPEL_GZIP gzip REQUIRED)
    string(TIMESTAMP QUORPEL_MAN_DATE "%B %Y" UTC)
    set(man_pages conrun)
    if(TARGET quorpel)
        list(APPEND man_pages quorpel)
    endif()
    if(TARGET quorpel-gui)
        list(APPEND man_pages quorpel-gui)
    endif()
    set(man_archives)
    foreach(page IN LISTS man_pages)
        set(man_page ${CMAKE_BINARY_DIR}/man/${page}.1)
        configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.1.in ${man_page} @ONLY)
        add_custom_command(OUTPUT ${man_page}.gz
                           COMMAND ${QUORPEL_GZIP} -9nkf ${man_page}
                           DEPENDS ${man_page} VERBATIM)
        list(APPEND man_archives ${man_page}.gz)
    endforeach()
    add_custom_target(man_pages ALL DEPENDS ${man_archives})
    install(FILES ${man_archives} DESTINATION share/man/man1)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright DESTINATION share/doc/quorpel)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorpel)
set(CPACK_PACKAGE_CONTACT "Quorpel developers <quorpel@users.noreply.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package depends on the libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
