# Strict warnings, applied PRIVATE to our own targets only.
function(lockvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wconversion -Wsign-conversion -Wold-style-cast -Wnon-virtual-dtor)
  if (LOCKVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if (LOCKVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if (MINGW)
  # Every .exe runs with nothing but the system's own DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # Where the sources and the build folder lie is nobody's business but the
  # builder's: file names in the objects (__FILE__, debug records) start at
  # the tree's root, so two builds in two folders give the same bytes.
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
endif()
