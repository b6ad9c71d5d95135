# What both Windows builds share; the toolchain file that includes this sets
# CMAKE_SYSTEM_PROCESSOR, the MinGW triple and VORNELIK_WINE_LOADER first.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model gives the standard library its full std::thread and
# std::mutex, which GoogleTest expects; it is linked statically like the rest.
find_program(CMAKE_CXX_COMPILER NAMES ${triple}-g++-posix ${triple}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${triple}-gcc-posix ${triple}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${triple}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No MinGW runtime DLL may have to sit beside an executable.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's /usr/bin/wine takes the 32-bit loader whenever wine32 is installed,
# even on a machine that cannot run it, so each build names its own loader.
find_program(VORNELIK_WINE NAMES ${VORNELIK_WINE_LOADER} PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(VORNELIK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORNELIK_WINE})
endif()
