# Fails the build when game or host code, or a platform header they may include, includes
# a third-party header: only src/platform/*.cpp and the platform's private headers
# (src/platform/*_impl.h, which game and host code may not include) may
# (SDL, cairo, Box2D, SQLite, curl, pugixml, libnotify and its glib).
# Run as: cmake -DSOURCE_DIR=... -DSTAMP=... -P CheckLayering.cmake
file(GLOB_RECURSE files ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(bad "")
foreach(f ${files})
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
  if(rel MATCHES "^src/platform/")
    if(rel MATCHES "(\\.cpp|_impl\\.h)$")
      continue()
    endif()
    set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL[^/]*\\.h|SDL2/|cairo|box2d/|sqlite3|curl/|pugixml|pugiconfig|libnotify/|glib|gio/)")
  else()
    set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL[^/]*\\.h|SDL2/|cairo|box2d/|sqlite3|curl/|pugixml|pugiconfig|libnotify/|glib|gio/|platform/[^\"]*_impl\\.h)")
  endif()
  file(STRINGS ${f} lines REGEX "${pattern}")
  foreach(l ${lines})
    string(STRIP "${l}" l)
    string(APPEND bad "\n  ${rel}: ${l}")
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "game and host code include only platform/*.h; these files include third-party headers:${bad}")
endif()
file(TOUCH ${STAMP})
