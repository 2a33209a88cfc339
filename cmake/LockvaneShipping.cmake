# How the programs that users get are built: the compiler's and the linker's
# defences for every object and program of the build, and
# lockvane_shipped_program() for the file itself.
#
# The defences apply to the whole build, not only to the two programs: a
# program is as hardened as the least hardened library linked into it, and
# the tests then run the very code that ships.
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

# A canary before the return address of every function with an array or a
# local whose address is taken. MinGW links it with libssp (statically, as
# every library: -static), which the link needs to be told of.
add_compile_options(-fstack-protector-strong)
if (MINGW)
  add_link_options(-fstack-protector-strong)
endif()

# The checked forms of the C library's copying and formatting calls, where
# the size of the target is known. Only with optimisation, which they need
# to see that size. Level 3 also checks sizes known only at run time; it
# needs the compiler's __builtin_dynamic_object_size. The MinGW headers
# know level 2 at most.
check_cxx_source_compiles("
  int main(int argc, char**) { char b[8]; return static_cast<int>(__builtin_dynamic_object_size(b + argc, 0)); }"
  LOCKVANE_HAVE_DYNAMIC_OBJECT_SIZE)
if (LOCKVANE_HAVE_DYNAMIC_OBJECT_SIZE AND NOT MINGW)
  set(LOCKVANE_FORTIFY_LEVEL 3)
else()
  set(LOCKVANE_FORTIFY_LEVEL 2)
endif()
# Undefined first: a compiler that sets its own level would warn of the
# redefinition, and the warning is an error here.
add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${LOCKVANE_FORTIFY_LEVEL}>")

if (NOT WIN32)
  # Programs loaded at a random address, and their relocated data (the
  # global offset table among it) made read-only before the first statement
  # runs, every symbol resolved at start.
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# lockvane_shipped_program(target): the Windows program file that users get.
# Terminal-server aware, no SEH handlers (exceptions unwind by DWARF tables),
# relocatable and no-execute data (a 32-bit image has no high-entropy
# address space to ask for), no debugging sections, and no link time or
# build id in the header, so that anyone can rebuild the same bytes from the
# same commit. Its manifest is a resource of the program's own. The stack
# canary is set by the program's own start-up code (lockvane_stack_guard),
# not by libssp's, which asks a crypto provider for it and so loads that
# provider's DLL by a name from the registry, before the program's first
# statement has kept the DLL search in the system folder.
function(lockvane_shipped_program target)
  if (MINGW)
    target_link_libraries(${target} PRIVATE lockvane_stack_guard)
    target_link_options(${target} PRIVATE -s
      LINKER:--tsaware LINKER:--no-seh LINKER:--dynamicbase LINKER:--nxcompat
      LINKER:--no-insert-timestamp LINKER:--build-id=none)
  endif()
endfunction()
