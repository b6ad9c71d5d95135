# vornelik-encode.exe converting files as a user names them: a text into
# another file with -o, and a Lua script in place. Run by CTest as
#   cmake -DEMULATOR=wine -DPROGRAM=vornelik-encode.exe -DWORK=folder -P filter-files.cmake
# Names are relative to WORK, so that Wine needs no Unix path turned into its own.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Writes INPUT with TEXT, runs the program with the arguments after OUTPUT,
# and expects status 0 and OUTPUT to hold EXPECTED.
function(expect_converted case input text output expected)
  file(WRITE ${WORK}/${input} "${text}")
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGN} WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "${case}: status ${status}, standard error:\n${errors}")
    return()
  endif()
  file(READ ${WORK}/${output} written)
  if(NOT written STREQUAL expected)
    message(SEND_ERROR "${case}: wrote\n${written}\nnot\n${expected}")
  endif()
  message(STATUS "${case}: ${written}")
endfunction()

expect_converted("text into another file" greeting.txt "Привет, мир\n"
  greeting.lua [[\207\240\232\226\229\242, \236\232\240\010]] -o greeting.lua greeting.txt)
expect_converted("a Lua script in place" quest.lua "print(\"Привет\") -- мир\n"
  quest.lua "print(\"\\207\\240\\232\\226\\229\\242\") -- мир\n" --lua --in-place quest.lua)
