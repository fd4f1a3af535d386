# The installed layout, for `cmake --install build --prefix DIR` and the
# Debian package that `cpack -G DEB` makes in the build folder:
#
#   bin/brivel-desktop                       the desktop command
#   bin/brivel-desktop-settings              its settings dialog, run in its place
#   bin/brivel                               a link to the saver, for the
#                                            xscreensaver daemon (below)
#   LIBDIR/brivel/                           the package's own libraries:
#     libbrivel_x11.so, brivel-sdl-display.so
#   LIBDIR/brivel/savers/                    the savers, brivel-desktop's
#     brivel, brivel-blank, data/            default saver folder, with the
#                                            runtime's help files beside them
#   share/man/man1/brivel.1, brivel-desktop.1
#   share/applications/brivel-settings.desktop   the "Screen Saver" entry
#   share/icons/hicolor/32x32/apps/brivel.png    drawn from bouncer/brivel.ico
#   share/xscreensaver/config/brivel.xml     the saver as the xscreensaver
#                                            daemon's settings app shows it
#
# Every installed program finds the package's libraries by a run path
# relative to itself ($ORIGIN), so the tree works wherever it is unpacked,
# and none points into the build folder.

set(BRIVEL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/brivel)
set(BRIVEL_SAVERS_DIR ${BRIVEL_PRIVATE_LIBDIR}/savers)

# The saver folder relative to the installed brivel-desktop, which it uses
# by default when it finds it there (desktop_main.cpp).
cmake_path(RELATIVE_PATH BRIVEL_SAVERS_DIR BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR} OUTPUT_VARIABLE BRIVEL_SAVERS_FROM_BIN)
target_compile_definitions(brivel-desktop PRIVATE BRIVEL_INSTALLED_SAVERS="${BRIVEL_SAVERS_FROM_BIN}")
target_compile_definitions(brivel_desktop PRIVATE BRIVEL_VERSION="${PROJECT_VERSION}")

# One run path serves the build folder and the installed tree, so that
# nothing is edited at install: CMake would pad the build's run path with
# empty entries to make room, and an empty entry is the current folder,
# from which a program of the build would then load a library planted
# there. In the build the programs and the SDL module lie in the build
# folder and brivel_x11 in its platform/ folder.
cmake_path(RELATIVE_PATH BRIVEL_PRIVATE_LIBDIR BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR} OUTPUT_VARIABLE bin_to_lib)
set_target_properties(brivel-desktop brivel-desktop-settings PROPERTIES INSTALL_RPATH
                      "$ORIGIN;$ORIGIN/platform;$ORIGIN/${bin_to_lib}")
set_target_properties(brivel brivel-blank PROPERTIES INSTALL_RPATH "$ORIGIN;$ORIGIN/..")
set_target_properties(brivel_sdl_display PROPERTIES INSTALL_RPATH "$ORIGIN;$ORIGIN/platform")
set(brivel_installed brivel-desktop brivel-desktop-settings brivel brivel-blank brivel_sdl_display)
if(TARGET brivel_x11)
  list(APPEND brivel_installed brivel_x11)
endif()
set_target_properties(${brivel_installed} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)

install(TARGETS brivel-desktop brivel-desktop-settings RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS brivel brivel-blank RUNTIME DESTINATION ${BRIVEL_SAVERS_DIR})
install(TARGETS brivel_sdl_display LIBRARY DESTINATION ${BRIVEL_PRIVATE_LIBDIR})
if(TARGET brivel_x11)
  install(TARGETS brivel_x11 LIBRARY DESTINATION ${BRIVEL_PRIVATE_LIBDIR})
endif()
file(GLOB brivel_data_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/data/*)
install(FILES ${brivel_data_files} DESTINATION ${BRIVEL_SAVERS_DIR}/${BRIVEL_DATA_FOLDER})

install(FILES ${PROJECT_SOURCE_DIR}/docs/man/brivel.1 ${PROJECT_SOURCE_DIR}/docs/man/brivel-desktop.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/brivel-settings.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The xscreensaver daemon runs its programs by name from its PATH (its own
# folder of programs, then the user's), and its settings app names the
# program after the file of its description, config/brivel.xml, which
# holds no path. The saver itself stays in the saver folder, where
# brivel-desktop lists it; bin/brivel is a relative link to it, so `brivel
# -s` runs it from any PATH that holds bin/, the daemon's and a terminal's.
# The saver finds its libraries and its data by its own file's real path
# (the run path's $ORIGIN, /proc/self/exe), which the link does not change.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/brivel.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(CODE "file(CREATE_LINK \"${BRIVEL_SAVERS_FROM_BIN}/brivel\"
                   \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/brivel\" SYMBOLIC)
              message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/brivel -> ${BRIVEL_SAVERS_FROM_BIN}/brivel\")")

# The menu entry's icon: the bouncer's own, as a PNG.
set(BRIVEL_ICON_PNG ${PROJECT_BINARY_DIR}/packaging/brivel.png)
add_custom_command(OUTPUT ${BRIVEL_ICON_PNG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND brivel_icopng ${PROJECT_SOURCE_DIR}/bouncer/brivel.ico ${BRIVEL_ICON_PNG}
  DEPENDS brivel_icopng ${PROJECT_SOURCE_DIR}/bouncer/brivel.ico
  COMMENT "Drawing the menu entry's icon from bouncer/brivel.ico"
  VERBATIM)
add_custom_target(brivel_icon ALL DEPENDS ${BRIVEL_ICON_PNG})
install(FILES ${BRIVEL_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)

# The Debian package, from the same rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brivel-saver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Classic screen savers for the Linux desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "Brivel Saver runs 16-bit-style screen saver modules on X11 and Wayland desktops: brivel-desktop watches the\
 session for idleness, starts the chosen saver and locks the screen with its password; a settings dialog picks\
 the saver and its delay.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brivel Saver developers <brivel@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps resolves the package's own libraries in its library folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/platform)
set(CPACK_STRIP_FILES ON)
include(CPack)
