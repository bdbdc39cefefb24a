# quillon_front_end_check(TARGET): tests that the sources of a front end (quillon-scan, the
# window, the Python module) see the public headers and none of the library's own: a file
# including an internal header must fail to compile with exactly the include directories
# TARGET's sources get, while one including the public API compiles.
function(quillon_front_end_check target)
  if(NOT QUILLON_BUILD_TESTS)
    return()
  endif()
  set(includes ${CMAKE_CURRENT_BINARY_DIR}/${target}-includes.txt)
  file(GENERATE OUTPUT ${includes}
       CONTENT "$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,\n>\n")
  foreach(probe "quillon/ReadBarcodes.h;builds" "quillon/ImageFile.h;builds"
                "core/BitmapView.h;fails" "scan/ScanManager.h;fails" "image/Decoders.h;fails")
    list(GET probe 0 header)
    list(GET probe 1 outcome)
    add_test(NAME frontend.${target}.${header}
             COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DINCLUDES=${includes}
                     -DHEADER=${header} -DOUTCOME=${outcome}
                     -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${target}-probe
                     -P ${PROJECT_SOURCE_DIR}/cmake/CompileProbe.cmake)
  endforeach()
endfunction()
