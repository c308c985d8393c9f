# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvanic-stopwatch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tolvanic)
set(CPACK_PACKAGE_CONTACT "Tolvanic Stopwatch developers <stopwatch@tolvanic.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop stopwatch for keeping track of working time")
set(CPACK_PACKAGE_DESCRIPTION
    "A small window counts hh:mm:ss with Start, Stop and Reset controls, shows a live clock in its title bar and the count on its taskbar entry, and saves plain-text time logs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TOLVANIC_WEB_ADDRESS})
# Dependencies come from the libraries the binary links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
include(CPack)
