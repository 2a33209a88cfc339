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

# lockvane_shipped_program(target): the link of a program that users get.
# Terminal-server aware, no SEH handlers (exceptions unwind by DWARF tables),
# relocatable and no-execute data, no debugging sections, and no link time
# in the header, so that anyone can rebuild the same bytes from the same commit.
function(lockvane_shipped_program target)
  if (MINGW)
    target_link_options(${target} PRIVATE -s
      LINKER:--tsaware LINKER:--no-seh LINKER:--dynamicbase LINKER:--nxcompat
      LINKER:--no-insert-timestamp LINKER:--build-id=none)
  endif()
endfunction()
