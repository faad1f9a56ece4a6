# Fails the build when a source file includes what its layer may not see.
#
# 1. Third-party headers (SDL, cairo, Box2D, SQLite, curl, pugixml, libnotify and its glib)
#    only in platform .cpp files and the platform's private headers (*_impl.h, which
#    nothing outside the platform may include either).
# 2. Includes between our own folders follow the table below: a folder includes itself
#    and the folders listed for it, nothing else. Each line is "folder: allowed ...";
#    a file belongs to the longest folder in the table that holds it.
#
# Run as: cmake -DSOURCE_DIR=... -DSTAMP=... -P CheckLayering.cmake
# One line per broken rule: "file: #include ... (folder may not include folder)".

# Every platform domain (one string: the table's lines are lists of their own).
set(PLATFORM_ALL "platform/core platform/time platform/input platform/store platform/os platform/net platform/physics platform/audio platform/render/device platform/render platform/ads")

set(LAYERS
  # The engine layer, lowest first.
  "platform/core:"
  "platform/time: platform/core"
  "platform/input: platform/core"
  "platform/store: platform/core platform/time"
  "platform/os: platform/core platform/time"
  "platform/net: platform/core platform/time platform/os"
  "platform/physics: platform/core platform/time"
  "platform/audio: platform/core platform/time"
  "platform/render/device: platform/core"
  "platform/render: platform/core platform/time platform/input platform/net platform/physics platform/render/device"
  "platform/ads: platform/core platform/time platform/store platform/os platform/render"
  # The game, lowest first: game core (enums, stored arrays, level state and clock), services
  # (sound, wallet), the advertising director, puzzle pieces, pages (shell, economy, ui), the
  # level controller, hosts. Lower layers reach higher ones only through the interfaces and
  # hooks the higher ones install (LevelFlow, InGamePages, AdManager's openers).
  "game: ${PLATFORM_ALL}"
  "services: ${PLATFORM_ALL} game"
  "ads: ${PLATFORM_ALL} game services"
  "puzzle: ${PLATFORM_ALL} game services ads"
  "shell: ${PLATFORM_ALL} game services ads puzzle"
  "economy: ${PLATFORM_ALL} game services ads puzzle shell"
  "ui: ${PLATFORM_ALL} game services ads puzzle shell economy"
  "flow: ${PLATFORM_ALL} game services ads puzzle shell economy ui"
  "app: ${PLATFORM_ALL} game services ads puzzle shell economy ui flow"
)

set(folders "")
foreach(entry ${LAYERS})
  string(REGEX MATCH "^[^:]+" folder "${entry}")
  string(REGEX REPLACE "^[^:]+:[ ]*" "" allowed "${entry}")
  separate_arguments(allowed)
  list(APPEND folders ${folder})
  set(ALLOWED_${folder} ${folder} ${allowed})
endforeach()

# The table's folder that holds `path` (relative to src/), longest match first.
function(owning_folder path out)
  set(best "")
  foreach(f ${folders})
    string(LENGTH "${f}" len)
    string(LENGTH "${best}" blen)
    if((path MATCHES "^${f}/") AND (len GREATER blen))
      set(best ${f})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(third_party "SDL[^/]*\\.h|SDL2/|cairo|box2d/|sqlite3|curl/|pugixml|pugiconfig|libnotify/|glib|gio/|X11/")
file(GLOB_RECURSE files ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(bad "")
foreach(f ${files})
  file(RELATIVE_PATH rel ${SOURCE_DIR}/src ${f})
  owning_folder(${rel} from)
  if(from STREQUAL "")
    string(APPEND bad "\n  src/${rel}: the folder is not in the layer table (cmake/CheckLayering.cmake)")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(l ${lines})
    string(STRIP "${l}" l)
    if(l MATCHES "[<\"](${third_party})")
      if(NOT (rel MATCHES "^platform/" AND rel MATCHES "(\\.cpp|_impl\\.h)$"))
        string(APPEND bad "\n  src/${rel}: ${l} (third-party headers only in platform sources)")
      endif()
      continue()
    endif()
    if(NOT l MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(inc ${CMAKE_MATCH_1})
    if(NOT EXISTS ${SOURCE_DIR}/src/${inc})
      continue()
    endif()
    if(inc MATCHES "^platform/.*_impl\\.h$" AND NOT rel MATCHES "^platform/")
      string(APPEND bad "\n  src/${rel}: ${l} (platform private header)")
      continue()
    endif()
    owning_folder(${inc} to)
    list(FIND ALLOWED_${from} "${to}" ok)
    if(ok EQUAL -1)
      string(APPEND bad "\n  src/${rel}: ${l} (${from} may not include ${to})")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "layering: these includes break the layer table in cmake/CheckLayering.cmake:${bad}")
endif()
file(TOUCH ${STAMP})
