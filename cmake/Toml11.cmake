# toml11, Debian's header-only TOML parser, as the target toml11_headers. It is
# toml.hpp and the folder toml/ straight in /usr/include, so only those two go on
# the include path, through links in the build folder: the MinGW builds must not
# see the host's other headers in /usr/include.
find_path(VORNELIK_TOML11_ROOT toml.hpp toml/parser.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT VORNELIK_TOML11_ROOT OR NOT EXISTS ${VORNELIK_TOML11_ROOT}/toml/parser.hpp)
  message(FATAL_ERROR "toml.hpp not found: install libtoml11-dev (scripts/setup.sh linux)")
endif()
set(toml11_include ${CMAKE_BINARY_DIR}/toml11)
file(MAKE_DIRECTORY ${toml11_include})
file(CREATE_LINK ${VORNELIK_TOML11_ROOT}/toml.hpp ${toml11_include}/toml.hpp SYMBOLIC)
file(CREATE_LINK ${VORNELIK_TOML11_ROOT}/toml ${toml11_include}/toml SYMBOLIC)
add_library(toml11_headers INTERFACE)
target_include_directories(toml11_headers SYSTEM INTERFACE ${toml11_include})
