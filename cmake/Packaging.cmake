# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TOLVANIC_EXECUTABLE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${TOLVANIC_VENDOR})
set(CPACK_PACKAGE_CONTACT "Tolvanic Stopwatch developers <stopwatch@tolvanic.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop stopwatch for keeping track of working time")
# The extended description, in lines under 80 columns as Debian asks; CPack indents them and
# marks the empty line between the paragraphs.
set(CPACK_PACKAGE_DESCRIPTION [[
A small black window counts hours, minutes and seconds in large digits, with
round Start, Stop and Reset controls, a menu and single keys (S, Esc, R). The
title bar is a live clock, and the taskbar entry shows "Elapsed: " and the
count, so the time can be followed while the window is minimized.

At any moment a time log can be saved: a short plain-text report with a
project name, the start and stop stamps in the regional date and time
formats, the elapsed time and a comment, in a file of your choice. Nothing
else is kept between runs.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TOLVANIC_WEB_ADDRESS})
# Dependencies come from the libraries the binary links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
# The development build keeps its debug information; the package ships the program stripped.
set(CPACK_TOLVANIC_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStrip.cmake)
# The description quotes "Elapsed: "; CPack writes its settings out escaped only when asked.
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
