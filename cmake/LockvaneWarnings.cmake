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
endif()
