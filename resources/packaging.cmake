# Installing the program and packaging it as a Debian package.
# Included by the top-level CMakeLists.txt after every target exists:
#   include(resources/packaging.cmake)
# Then, after building:  cmake --install <build> [--prefix DIR]
#                   or   cd <build> && cpack -G DEB
include(GNUInstallDirs)

# Installing and packaging take what has been built and build nothing: the
# package holds the program and its data only, so neither needs the tests and
# benchmarks built first (cpack would otherwise build the whole tree).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The program itself. The desktop entry, icons and metainfo are installed by
# resources/CMakeLists.txt.
if(TARGET coatwise)
  install(TARGETS coatwise RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(CPACK_PACKAGE_NAME coatwise)
set(CPACK_PACKAGE_VENDOR "Coatwise")
set(CPACK_PACKAGE_CONTACT "Coatwise developers <coatwise@users.noreply.github.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "deposition rates of electroplated coatings")
set(CPACK_PACKAGE_DESCRIPTION
"Coatwise is a small desktop calculator for electroplating shops. For eight
coating metals (zinc, cadmium, copper, nickel, iron, tin, chromium, silver) it
shows the deposition rate of the coating, in micrometres per hour, for a chosen
cathode current density and cathode current efficiency, looked up in built-in
tables. The window and its texts are in Russian.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY coatwise)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian documents in place of the plain ones, and standard modes
# whatever the umask (deb_tree.cmake says why).
set(CPACK_COATWISE_DEBIAN_DOCUMENTS ${COATWISE_DEBIAN_DOCUMENTS})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_tree.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# What no library link tells: the window's font (DejaVu Sans stands in for
# Verdana) and the hicolor theme directories the icons go into.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, hicolor-icon-theme")
# dpkg-shlibdeps (package dpkg-dev) adds the exact Qt 6 and C++ run-time
# packages the executable links; without it, they are named here.
find_program(COATWISE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(COATWISE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4)"
         ", libstdc++6, libgcc-s1, libc6")
endif()

if(UNIX AND NOT APPLE)
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR ZIP)
endif()
include(CPack)
