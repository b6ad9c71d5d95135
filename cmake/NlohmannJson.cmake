# nlohmann-json, Debian's header-only JSON library, as the target nlohmann_json_headers.
# Only its own folder goes on the include path, through a link in the build folder:
# the MinGW builds must not see the host's other headers in /usr/include.
find_path(VORNELIK_NLOHMANN_JSON_ROOT nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT VORNELIK_NLOHMANN_JSON_ROOT)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/setup.sh linux)")
endif()
set(nlohmann_json_include ${CMAKE_BINARY_DIR}/nlohmann-json)
file(MAKE_DIRECTORY ${nlohmann_json_include})
file(CREATE_LINK ${VORNELIK_NLOHMANN_JSON_ROOT}/nlohmann ${nlohmann_json_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json_headers INTERFACE)
target_include_directories(nlohmann_json_headers SYSTEM INTERFACE ${nlohmann_json_include})
