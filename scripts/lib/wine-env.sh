# The environment every Wine process of this project runs in, set here once.
# The shell scripts source this file (cmake/wine-run, and through it
# scripts/run and the tests; scripts/test); CMake and the end-to-end runner
# read its NAME=value lines, which therefore stay plain: one to a line, no
# quotes, no spaces, nothing to expand.

# A 32-bit prefix for the 32-bit program.
WINEARCH=win32
# Wine's own messages would bury the tests' output.
WINEDEBUG=-all
# No Mono or Gecko installer, no menu entries on the host.
WINEDLLOVERRIDES=mscoree,mshtml=,winemenubuilder.exe=d

# The tests' prefix: a folder of this name in the win32 build folder.
LOCKVANE_TEST_WINEPREFIX=wineprefix
# The virtual display of the tests and of each end-to-end scenario:
# width x height x colour depth.
LOCKVANE_VIRTUAL_SCREEN=1024x768x24

export WINEARCH WINEDEBUG WINEDLLOVERRIDES
