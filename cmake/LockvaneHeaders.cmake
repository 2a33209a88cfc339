# The build states the layers: a target sees its own folder's headers and,
# through what it links, those of the targets it builds on, and nothing else,
# so an include against the layers names a file the compiler cannot find.
#
# The headers are included by their path from the tree's root ("core/x.h"),
# which the tree's root itself as an include folder would grant to every file.
# Instead each folder's headers are linked, one by one, into a folder of the
# build that holds that path and nothing more: the sub-folders (a layer's
# tests, its rules) are targets of their own and stay out.
#
#   lockvane_headers(target [PUBLIC|PRIVATE|INTERFACE] [FOLDER folder])
#
# The folder defaults to the one whose CMakeLists.txt makes the call; PUBLIC
# is the default scope, PRIVATE is for a test program's own helpers.
function(lockvane_headers target)
  cmake_parse_arguments(H "PUBLIC;PRIVATE;INTERFACE" "FOLDER" "" ${ARGN})
  set(scope PUBLIC)
  foreach(choice PRIVATE INTERFACE)
    if (H_${choice})
      set(scope ${choice})
    endif()
  endforeach()
  set(folder "${H_FOLDER}")
  if (folder STREQUAL "")
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  string(MAKE_C_IDENTIFIER "${folder}" id)
  set(staged "${PROJECT_BINARY_DIR}/headers/${id}")

  # Once per configuration run and folder, from scratch, so that a header
  # removed from the folder is gone from the build too.
  get_property(done GLOBAL PROPERTY LOCKVANE_STAGED_HEADERS)
  if (NOT folder IN_LIST done)
    set_property(GLOBAL APPEND PROPERTY LOCKVANE_STAGED_HEADERS "${folder}")
    file(REMOVE_RECURSE "${staged}")
    file(MAKE_DIRECTORY "${staged}/${folder}")
    file(GLOB headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.h")
    foreach(header IN LISTS headers)
      get_filename_component(name "${header}" NAME)
      file(CREATE_LINK "${header}" "${staged}/${folder}/${name}" SYMBOLIC)
    endforeach()
  endif()
  target_include_directories(${target} ${scope} "${staged}")
endfunction()
