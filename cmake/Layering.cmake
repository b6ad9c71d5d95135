# The input of the layering check (scripts/check-layering.py): every target of ours with its
# folder, its sources, the libraries it links and those it passes on to whoever links it.
# The graph is CMake's own, read from the targets after every folder has made its own, so
# the check judges the link lines the compiler and the linker actually get.

# Every target made in dir and the folders below it.
function(vornelik_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    vornelik_targets_below(${subdirectory} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# One line a fact, fields split by tabs; lists keep CMake's semicolons:
#   target NAME TYPE FOLDER   sources NAME LIST   links NAME LIST   passes NAME LIST
function(vornelik_write_layering file)
  vornelik_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(text "")
  foreach(target ${targets})
    get_target_property(folder ${target} SOURCE_DIR)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${folder}" NORMALIZE ours)
    if(NOT ours)
      continue()  # GoogleTest built from its sources for Windows
    endif()
    get_target_property(type ${target} TYPE)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
    get_target_property(sources ${target} SOURCES)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(passes ${target} INTERFACE_LINK_LIBRARIES)
    foreach(list sources links passes)
      if(NOT ${list})
        set(${list} "")
      endif()
    endforeach()
    string(APPEND text "target\t${target}\t${type}\t${folder}\n"
                       "sources\t${target}\t${sources}\n"
                       "links\t${target}\t${links}\n"
                       "passes\t${target}\t${passes}\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

vornelik_write_layering(${PROJECT_BINARY_DIR}/layering.txt)

# A test, so that every ctest run holds the layering, the Windows builds' included (their
# backend is another folder); the host's Python runs it either way.
if(VORNELIK_TESTS)
  if(WIN32)
    find_package(Python3 COMPONENTS Interpreter)
  else()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
  endif()
  if(Python3_Interpreter_FOUND)
    # By its path: a target would be run through the Windows builds' emulator, Wine.
    add_test(NAME layering COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check-layering.py
                                   ${PROJECT_BINARY_DIR}/layering.txt)
  endif()
endif()
