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
set_target_properties(confectory PROPERTIES OUTPUT_NAME index SUFFIX .html)
target_link_libraries(confectory PRIVATE confectory_content
  ${web_prefix}/lib/libSDL2_ttf.a ${web_prefix}/lib/libfreetype.a
  ${web_prefix}/lib/libSDL2_mixer.a ${web_prefix}/lib/libSDL2.a)
set(web_shell ${PROJECT_SOURCE_DIR}/src/host/web/shell.html)
set_property(TARGET confectory APPEND PROPERTY LINK_DEPENDS ${web_shell}
  ${PROJECT_SOURCE_DIR}/src/host/web/library.js)
target_link_options(confectory PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sMINIFY_HTML=0
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,FS,addRunDependency,removeRunDependency
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/src/host/web/library.js"
  -lidbfs.js
  --shell-file ${web_shell}
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets/fonts@/assets/fonts"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets/levels.json@/assets/levels.json"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets/ads.json@/assets/ads.json"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets/progress.json@/assets/progress.json"
  "SHELL:--exclude-file *.txt")
