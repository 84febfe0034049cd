# Writes OUT: the stamp that the program and its physics module must share,
# a hash of the version and of every header below SRC/src/platform (the
# engine's types the module's world reads). Rewritten only when it changes.
#   cmake -DSRC=SOURCE_DIR -DOUT=FILE -DVERSION=X -P physics_stamp.cmake
file(GLOB_RECURSE headers RELATIVE ${SRC} ${SRC}/src/platform/*.h)
list(SORT headers)
set(all "${VERSION}\n")
foreach(h ${headers})
  file(READ ${SRC}/${h} text)
  string(APPEND all "${h}\n${text}\n")
endforeach()
string(SHA256 stamp "${all}")
set(content "// Made by cmake/physics_stamp.cmake: what the program and its physics module share.\n#pragma once\n#define CONFECTORY_PHYSICS_STAMP \"${stamp}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUT} "${content}")
