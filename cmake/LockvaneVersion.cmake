# The version of project(VERSION) as a header in the build tree, included as
# "lockvane/version.h" by whatever links lockvane_version.
set(LOCKVANE_VERSION_HEADER "${PROJECT_BINARY_DIR}/generated/lockvane/version.h")
configure_file("${CMAKE_CURRENT_LIST_DIR}/version.h.in" "${LOCKVANE_VERSION_HEADER}" @ONLY)
add_library(lockvane_version INTERFACE)
target_include_directories(lockvane_version INTERFACE "${PROJECT_BINARY_DIR}/generated")
