# What `cmake --install` lays out (the folders as CMakeLists.txt sets them;
# the Debian package, debian/rules, picks games/ and share/games/confectory):
#   bin/confectory
#   libexec/confectory/confectory-window
#   share/confectory/                      the assets (designer values; the fonts and
#                                          their licence unless the system's are used)
#   share/applications/ID.desktop          ID = io.github.confectory.confectory
#   share/icons/hicolor/NxN/apps/ID.png    16 to 512 px, drawn at build time by make_icons
#   share/icons/hicolor/scalable/apps/ID.svg
#   share/metainfo/ID.metainfo.xml
#   share/man/man6/confectory.6
#   share/doc/confectory/                  README.md, scenarios.md
# The programs find the rest from their own real path, so an installed tree
# may move to another prefix.
set(CONFECTORY_APP_ID io.github.confectory.confectory)

install(TARGETS confectory RUNTIME DESTINATION ${CONFECTORY_INSTALL_BINDIR})
# The sounds are synthesised in code: their folder holds only a note for
# developers. Without bundled fonts they come from fonts-dejavu-core (see
# engine::FontFile).
set(assets_left_out PATTERN sounds EXCLUDE)
if(NOT CONFECTORY_BUNDLE_FONTS)
  list(APPEND assets_left_out PATTERN fonts EXCLUDE)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CONFECTORY_INSTALL_DATADIR}
  ${assets_left_out})
install(FILES ${PROJECT_SOURCE_DIR}/data/${CONFECTORY_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/scenarios.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

configure_file(${PROJECT_SOURCE_DIR}/data/${CONFECTORY_APP_ID}.metainfo.xml
  ${PROJECT_BINARY_DIR}/data/${CONFECTORY_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/${CONFECTORY_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
set(CONFECTORY_FULL_DATADIR ${CMAKE_INSTALL_PREFIX}/${CONFECTORY_INSTALL_DATADIR})
configure_file(${PROJECT_SOURCE_DIR}/data/confectory.6 ${PROJECT_BINARY_DIR}/data/confectory.6 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/confectory.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The icon: the game's wrapped sweet, drawn by a small program of ours.
add_executable(make_icons src/host/image/make_icons.cpp)
target_link_libraries(make_icons PRIVATE confectory_png)
set(icon_sizes 16 22 24 32 48 64 128 256 512)
set(icon_files ${PROJECT_BINARY_DIR}/icons/icon.svg)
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
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${s}x${s}/apps RENAME ${CONFECTORY_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/icons/icon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${CONFECTORY_APP_ID}.svg)

# The Debian package is built by dpkg-buildpackage from debian/
# (scripts/package.sh); there is no second packaging path.

if(CONFECTORY_TESTS)
  # The installed tree (layout, desktop entry, metainfo, manual, assets lookup),
  # and the Debian package on a fresh Debian 12 root. The package test needs
  # root and a Debian mirror and skips without them; the sanitizer runs leave
  # both out (label "package").
  add_test(NAME install.tree COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/install_tree.sh
    ${PROJECT_BINARY_DIR})
  set_tests_properties(install.tree PROPERTIES LABELS package SKIP_RETURN_CODE 77 TIMEOUT 120)
  if(CONFECTORY_HAVE_DESKTOP AND NOT CONFECTORY_SANITIZE AND NOT CONFECTORY_SANITIZE_THREAD)
    add_test(NAME install.deb_package COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/deb_package.sh
      ${PROJECT_SOURCE_DIR})
    # Making the cached root the first time takes about 100 s on a fast mirror;
    # the package build reuses its tree and compiler cache from run to run.
    set_tests_properties(install.deb_package PROPERTIES LABELS package SKIP_RETURN_CODE 77
      TIMEOUT 1500 RUN_SERIAL ON)
  endif()
endif()
