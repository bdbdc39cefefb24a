# cmake -DCOMPILER=... -DINCLUDES=FILE -DHEADER=a/b.h -DOUTCOME=builds|fails -DWORK=DIR -P:
# compiles a file holding only #include "HEADER" with the include directories listed in FILE
# (one a line) and fails unless the compiler's verdict is OUTCOME.
file(STRINGS ${INCLUDES} directories)
set(flags)
foreach(directory ${directories})
  list(APPEND flags -I${directory})
endforeach()
string(MAKE_C_IDENTIFIER ${HEADER} name)
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/${name}.cpp "#include \"${HEADER}\"\n")
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${WORK}/${name}.cpp
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(OUTCOME STREQUAL "builds" AND NOT status EQUAL 0)
  message(FATAL_ERROR "a front end cannot include ${HEADER}:\n${output}")
elseif(OUTCOME STREQUAL "fails" AND status EQUAL 0)
  message(FATAL_ERROR "a front end reaches the library's internal header ${HEADER}; link it to "
                      "Quillon::quillon and include quillon/... only")
endif()
