# What `cmake --install` lays out, and the Debian package made from it:
#   bin/confectory
#   share/confectory/                      the assets (designer values, fonts and their licence)
#   share/applications/confectory.desktop
#   share/icons/hicolor/NxN/apps/confectory.png   drawn at build time by make_icons
#   share/metainfo/confectory.metainfo.xml
#   share/man/man6/confectory.6
# The game finds its assets from the real path of the running program
# (../share/confectory), so an installed tree may move to another prefix.
include(GNUInstallDirs)

install(TARGETS confectory RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/confectory)
install(FILES ${PROJECT_SOURCE_DIR}/data/confectory.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${PROJECT_SOURCE_DIR}/data/confectory.metainfo.xml
  ${PROJECT_BINARY_DIR}/data/confectory.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/confectory.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
configure_file(${PROJECT_SOURCE_DIR}/data/confectory.6 ${PROJECT_BINARY_DIR}/data/confectory.6 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/confectory.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The icon: the game's wrapped sweet, drawn by a small program of ours.
add_executable(make_icons src/host/image/make_icons.cpp)
target_link_libraries(make_icons PRIVATE confectory_png)
set(icon_sizes 48 128 256)
set(icon_files)
foreach(s ${icon_sizes})
  list(APPEND icon_files ${PROJECT_BINARY_DIR}/icons/${s}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND make_icons ${PROJECT_BINARY_DIR}/icons
  DEPENDS make_icons
  COMMENT "Drawing the icons")
add_custom_target(confectory_icons ALL DEPENDS ${icon_files})
foreach(s ${icon_sizes})
  install(FILES ${PROJECT_BINARY_DIR}/icons/${s}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${s}x${s}/apps RENAME confectory.png)
endforeach()

# cpack -G DEB (scripts/package.sh): run-time dependencies come from the
# binary through dpkg-shlibdeps. libgl1 is added by hand: libepoxy and SDL
# open libGL at run time, which dpkg-shlibdeps cannot see.
set(CPACK_PACKAGE_NAME confectory)
set(CPACK_PACKAGE_VENDOR "Confectory developers")
set(CPACK_PACKAGE_CONTACT "Confectory developers <confectory@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "idle sweets factory game")
set(CPACK_PACKAGE_DESCRIPTION
  "Machines in numbered slots make sweets that ride a conveyor into a packing box;\n\
selling the box earns cash. Cash buys machines, merges three of a kind into a\n\
better one, invests to raise every price and opens the next of four factory levels.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)
include(CPack)

# The installed tree (layout, desktop entry, metainfo, manual, assets lookup),
# and the Debian package on a fresh Debian 12 root. The package test needs
# root and a Debian mirror and skips without them; the sanitizer runs leave
# both out (label "package").
add_test(NAME install.tree COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/install_tree.sh
  ${PROJECT_BINARY_DIR})
set_tests_properties(install.tree PROPERTIES LABELS package SKIP_RETURN_CODE 77 TIMEOUT 120)
if(CONFECTORY_HAVE_DESKTOP AND NOT CONFECTORY_SANITIZE AND NOT CONFECTORY_SANITIZE_THREAD)
  add_test(NAME install.deb_package COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/deb_package.sh
    ${PROJECT_BINARY_DIR})
  # Making the cached root the first time takes about 100 s on a fast mirror.
  set_tests_properties(install.deb_package PROPERTIES LABELS package SKIP_RETURN_CODE 77
    TIMEOUT 900 RUN_SERIAL ON)
endif()
