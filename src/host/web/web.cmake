# The browser build: the same layers and the desktop host's game, renderer and
# audio, with the web host's main, linked to libraries built for emscripten by
# scripts/web.sh (CONFECTORY_WEB_PREFIX) and the host's header-only libraries
# (CONFECTORY_WEB_HOST_INCLUDE: nlohmann/ and glm/).
set(CONFECTORY_WEB_PREFIX "" CACHE PATH "where scripts/web.sh installed the emscripten libraries")
set(CONFECTORY_WEB_HOST_INCLUDE "" CACHE PATH "a folder holding nlohmann/ and glm/")
if(NOT CONFECTORY_WEB_PREFIX OR NOT CONFECTORY_WEB_HOST_INCLUDE)
  message(FATAL_ERROR "the browser build is made by scripts/web.sh")
endif()
set(web_prefix ${CONFECTORY_WEB_PREFIX})
# FreeType with only its TrueType driver (scripts/web.sh builds it apart).
set(CONFECTORY_WEB_FREETYPE "${web_prefix}/lib/libfreetype.a" CACHE FILEPATH "the FreeType library to link")

# Exceptions are off by default in emscripten; the game reports bad input with them.
target_compile_options(confectory_options INTERFACE -fexceptions
  # libc++ 13 has only the Coroutines TS header; clang lowers it, with a note.
  -Wno-deprecated-experimental-coroutine)
target_link_options(confectory_options INTERFACE -fexceptions)
# Third-party headers (Bullet, SDL, glm) are system folders below, so the
# warnings are our code's only.
# No threads without cross-origin isolation: services do their work inline.
target_compile_definitions(confectory_options INTERFACE CONFECTORY_NO_THREADS=1)
target_include_directories(confectory_options SYSTEM INTERFACE ${CONFECTORY_WEB_HOST_INCLUDE}
  ${web_prefix}/include ${web_prefix}/include/SDL2 ${web_prefix}/include/bullet)

confectory_layer(confectory_platform src/platform)
target_link_libraries(confectory_platform PUBLIC
  ${web_prefix}/lib/libBulletDynamics.a ${web_prefix}/lib/libBulletCollision.a
  ${web_prefix}/lib/libLinearMath.a)
confectory_layer(confectory_game src/game)
target_link_libraries(confectory_game PUBLIC confectory_platform)
confectory_layer(confectory_content src/content)
target_link_libraries(confectory_content PUBLIC confectory_game)

file(GLOB desktop_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/host/desktop/*.cpp)
file(GLOB web_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/host/web/*.cpp)
add_executable(confectory ${web_srcs} ${desktop_srcs} ${PROJECT_SOURCE_DIR}/src/host/image/png.cpp
  ${PROJECT_SOURCE_DIR}/src/host/image/icon.cpp)
# stb_image_write is header-only here (Debian's header, compiled in).
set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/host/image/png.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS CONFECTORY_STB_IMPLEMENTATION=1)
# A system folder, so that the header's own style draws no warnings.
set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/host/image/png.cpp APPEND PROPERTY
  COMPILE_OPTIONS -isystem /usr/include/stb)
# The game's code and data: index.js, index.wasm, index.data. The page around
# them (index.html), the service worker and the manifest are written after the
# link by finish_page.py.
set_target_properties(confectory PROPERTIES OUTPUT_NAME index SUFFIX .js)
target_link_libraries(confectory PRIVATE confectory_content
  ${web_prefix}/lib/libSDL2_ttf.a ${CONFECTORY_WEB_FREETYPE}
  ${web_prefix}/lib/libSDL2_mixer.a ${web_prefix}/lib/libSDL2.a)
set_property(TARGET confectory APPEND PROPERTY LINK_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/host/web/library.js)

# Debian's python, which has fontTools (python3-fonttools), whatever else is on PATH.
find_program(CONFECTORY_WEB_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT CONFECTORY_WEB_PYTHON)
  set(CONFECTORY_WEB_PYTHON python3)
endif()

# The fonts cut down to the characters the game can draw: a thirtieth of the
# whole fonts the desktop uses. Rewritten when a source or asset changes.
file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/game/*.cpp
  ${PROJECT_SOURCE_DIR}/src/game/*.h ${PROJECT_SOURCE_DIR}/src/content/*.cpp
  ${PROJECT_SOURCE_DIR}/src/content/*.h ${PROJECT_SOURCE_DIR}/src/platform/*.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/*.h ${PROJECT_SOURCE_DIR}/src/host/desktop/*.h
  ${PROJECT_SOURCE_DIR}/src/host/desktop/*.cpp ${PROJECT_SOURCE_DIR}/assets/*.json)
set(web_fonts ${PROJECT_BINARY_DIR}/fonts/DejaVuSans.ttf ${PROJECT_BINARY_DIR}/fonts/DejaVuSans-Bold.ttf)
add_custom_command(OUTPUT ${web_fonts}
  COMMAND ${CONFECTORY_WEB_PYTHON} ${PROJECT_SOURCE_DIR}/src/host/web/subset_fonts.py
    ${PROJECT_BINARY_DIR}/fonts ${PROJECT_SOURCE_DIR}/assets/fonts/DejaVuSans.ttf
    ${PROJECT_SOURCE_DIR}/assets/fonts/DejaVuSans-Bold.ttf --text-from ${text_sources}
  DEPENDS ${PROJECT_SOURCE_DIR}/src/host/web/subset_fonts.py
    ${PROJECT_SOURCE_DIR}/assets/fonts/DejaVuSans.ttf
    ${PROJECT_SOURCE_DIR}/assets/fonts/DejaVuSans-Bold.ttf ${text_sources}
  COMMENT "Cutting the fonts down to the game's characters")
add_custom_target(web_fonts DEPENDS ${web_fonts})
add_dependencies(confectory web_fonts)
set_property(TARGET confectory APPEND PROPERTY LINK_DEPENDS ${web_fonts})

# The icons, drawn by the desktop's icon program built for this machine.
set(icon_program ${PROJECT_BINARY_DIR}/host-tools/make_icons)
add_custom_command(OUTPUT ${icon_program}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/host-tools
  COMMAND c++ -std=c++20 -O2 -I${PROJECT_SOURCE_DIR}/src -isystem /usr/include/stb
    -DCONFECTORY_STB_IMPLEMENTATION=1 ${PROJECT_SOURCE_DIR}/src/host/image/make_icons.cpp
    ${PROJECT_SOURCE_DIR}/src/host/image/icon.cpp ${PROJECT_SOURCE_DIR}/src/host/image/png.cpp
    -o ${icon_program}
  DEPENDS ${PROJECT_SOURCE_DIR}/src/host/image/make_icons.cpp
    ${PROJECT_SOURCE_DIR}/src/host/image/icon.cpp ${PROJECT_SOURCE_DIR}/src/host/image/icon.h
    ${PROJECT_SOURCE_DIR}/src/host/image/png.cpp ${PROJECT_SOURCE_DIR}/src/host/image/png.h
  COMMENT "Building the icon program for this machine")
set(drawn ${PROJECT_BINARY_DIR}/icons-drawn)
set(web_icons ${drawn}/192.png ${drawn}/512.png ${drawn}/maskable-192.png ${drawn}/maskable-512.png)
add_custom_command(OUTPUT ${web_icons}
  COMMAND ${icon_program} ${drawn} 192 512 --maskable 192 512
  DEPENDS ${icon_program}
  COMMENT "Drawing the icons")

# The page, the service worker with this build's version, the manifest, and
# each file precompressed (gzip and brotli) beside itself.
set(page_sources ${PROJECT_SOURCE_DIR}/src/host/web/shell.html
  ${PROJECT_SOURCE_DIR}/src/host/web/sw.js ${PROJECT_SOURCE_DIR}/src/host/web/manifest.webmanifest
  ${PROJECT_SOURCE_DIR}/src/host/web/finish_page.py)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/index.html ${PROJECT_BINARY_DIR}/first-visit.txt
  COMMAND ${CONFECTORY_WEB_PYTHON} ${PROJECT_SOURCE_DIR}/src/host/web/finish_page.py
    ${PROJECT_SOURCE_DIR}/src/host/web ${PROJECT_BINARY_DIR}
  DEPENDS confectory ${page_sources} ${web_icons}
  COMMENT "Writing the page, its service worker and the compressed copies")
add_custom_target(web_page ALL DEPENDS ${PROJECT_BINARY_DIR}/index.html)

# Optimising for size (our code -Os, the module -Oz at link) made the wasm 4 %
# smaller but the level's frame work about twice as long (docs/performance.md),
# so the release build's -O3 stays; ON builds the small one, for measuring.
option(CONFECTORY_WEB_FOR_SIZE "optimise the browser build for size" OFF)
if(CONFECTORY_WEB_FOR_SIZE)
  target_compile_options(confectory_options INTERFACE -Os)
  target_link_options(confectory PRIVATE -Oz)
endif()
target_link_options(confectory PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,FS,addRunDependency,removeRunDependency
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/src/host/web/library.js"
  -lidbfs.js
  "SHELL:--preload-file ${PROJECT_BINARY_DIR}/fonts@/assets/fonts"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets/levels.json@/assets/levels.json"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets/ads.json@/assets/ads.json"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets/progress.json@/assets/progress.json")
