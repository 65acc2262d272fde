# The compiler keeps the layering of cmake/layers.txt. A library's include
# path is not the source tree but a view of it made in the build tree: a
# folder of symbolic links to its own folder and to the folders (or single
# headers) its line allows. Sources keep including "audio/AudioEngine.h", and
# an include of a folder outside the view fails to compile. A folder that does
# not exist yet is linked all the same, so it is seen as soon as it lands.

set(KORVO_LAYERS_FILE ${CMAKE_SOURCE_DIR}/cmake/layers.txt)
set(KORVO_VIEWS_DIR ${CMAKE_BINARY_DIR}/include-views)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORVO_LAYERS_FILE})

# KORVO_LAYER_<folder>: the entries of the folder's line ("*", "-" or what it may include).
set(KORVO_LAYER_FOLDERS)
file(STRINGS ${KORVO_LAYERS_FILE} korvo_layer_lines)
foreach(line IN LISTS korvo_layer_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([A-Za-z0-9_/-]+):(.*)$")
    message(FATAL_ERROR "cmake/layers.txt: cannot read the line \"${line}\"")
  endif()
  set(folder ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" entries)
  separate_arguments(entries UNIX_COMMAND "${entries}")
  set(KORVO_LAYER_${folder} ${entries})
  list(APPEND KORVO_LAYER_FOLDERS ${folder})
endforeach()

# Makes <view> hold a link to each source path listed.
function(korvo_make_view view)
  file(REMOVE_RECURSE ${view}) # removes the links, never what they point to
  file(MAKE_DIRECTORY ${view})
  foreach(entry IN LISTS ARGN)
    get_filename_component(parent ${view}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${entry} ${view}/${entry} SYMBOLIC)
  endforeach()
endfunction()

# korvo_layer(<target> <folder>): <target> builds sources of <folder>. It
# compiles with its folder and what the folder's line allows; its users see
# its folder only (what that folder's headers include comes with the
# libraries it links). A folder whose line says "*" compiles against the
# whole source tree and passes nothing on.
function(korvo_layer target folder)
  if(NOT folder IN_LIST KORVO_LAYER_FOLDERS)
    message(FATAL_ERROR "${target}: the folder ${folder}/ has no line in cmake/layers.txt; "
                        "add one saying which folders it may include")
  endif()
  set(allowed ${KORVO_LAYER_${folder}})
  if(allowed STREQUAL "-")
    message(FATAL_ERROR "${target}: cmake/layers.txt says ${folder}/ holds no C++ sources")
  endif()
  set_property(TARGET ${target} PROPERTY KORVO_LAYER ${folder})
  set_property(GLOBAL APPEND PROPERTY KORVO_LAYERED_TARGETS ${target})
  if(allowed STREQUAL "*")
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    return()
  endif()
  korvo_make_view(${KORVO_VIEWS_DIR}/${target}/own ${folder} ${allowed})
  korvo_make_view(${KORVO_VIEWS_DIR}/${target}/users ${folder})
  target_include_directories(${target}
    PRIVATE ${KORVO_VIEWS_DIR}/${target}/own
    INTERFACE ${KORVO_VIEWS_DIR}/${target}/users)
endfunction()

# The targets of <dir> and of the folders below it.
function(korvo_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    korvo_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once every target exists: the views only hold if no target opens the
# source tree to a layered folder. So a target of a layered folder has no
# include path inside the source tree but its views, no target passes the
# source tree on to its users, and a layered target links only libraries of
# its own folder or of folders its line allows (a library's users see its
# folder).
function(korvo_check_layers)
  korvo_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH where ${CMAKE_SOURCE_DIR} ${source_dir})
    string(REGEX REPLACE "/.*" "" top "${where}")
    get_target_property(own ${target} INCLUDE_DIRECTORIES)
    get_target_property(users ${target} INTERFACE_INCLUDE_DIRECTORIES)
    set(open)
    foreach(dir IN LISTS users)
      list(APPEND open "${dir}")
    endforeach()
    if(NOT "${KORVO_LAYER_${top}}" STREQUAL "*")
      foreach(dir IN LISTS own)
        list(APPEND open "${dir}")
      endforeach()
    endif()
    foreach(dir IN LISTS open)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${dir}" NORMALIZE in_sources)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${dir}" NORMALIZE in_build)
      if(in_sources AND NOT in_build)
        message(FATAL_ERROR "${target} (${where}/) opens the source folder ${dir} to the compiler; "
                            "give it its include path with korvo_layer() (cmake/KorvoLayers.cmake)")
      endif()
    endforeach()
  endforeach()

  get_property(layered GLOBAL PROPERTY KORVO_LAYERED_TARGETS)
  foreach(target IN LISTS layered)
    get_target_property(folder ${target} KORVO_LAYER)
    set(allowed ${KORVO_LAYER_${folder}})
    if(allowed STREQUAL "*")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(passed ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links passed)
      if(NOT TARGET "${link}")
        continue()
      endif()
      get_target_property(linked_folder ${link} KORVO_LAYER)
      if(linked_folder AND NOT linked_folder STREQUAL folder AND NOT linked_folder IN_LIST allowed)
        message(FATAL_ERROR "${target} (${folder}/) links ${link} (${linked_folder}/), which cmake/layers.txt "
                            "does not let ${folder}/ use")
      endif()
    endforeach()
  endforeach()
endfunction()
