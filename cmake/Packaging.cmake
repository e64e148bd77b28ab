# Installed files beside the program, and the .deb and .tar.gz packages.
#
#   cmake --install <build> --prefix <dir>     bin/vorn, the word files, the manual page
#   cd <build> && cpack                         vorn-<version>-Linux.tar.gz and vorn_<version>_<arch>.deb

include(GNUInstallDirs)

install(FILES
  ${CMAKE_CURRENT_SOURCE_DIR}/examples/res_word.txt
  ${CMAKE_CURRENT_SOURCE_DIR}/examples/win_res.txt
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vorn)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/docs/vorn.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VENDOR "Vorn developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cross-reference utility for C source code")
set(CPACK_PACKAGE_DESCRIPTION
  "Vorn reads C modules without preprocessing them, follows the headers they include and prints a fixed-width plain-text report: source files, global variables with their references, a function summary, a verbose function listing and a call tree.")
set(CPACK_PACKAGE_CONTACT "Vorn developers")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_STRIP_FILES ON)

# The .tar.gz holds the installed tree under one folder vorn-<version>-Linux/
# (bin/, share/vorn/, share/man/man1/); the .deb installs it under /usr.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vorn developers")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(VORN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VORN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
