# Writes OUT: every macro that HEADER (in INCLUDE) defines, as windres's
# preprocessor should see it, and no declarations. The header is read as the
# layer's C++ reads it; names that begin with an underscore belong to the
# compiler and its libraries and are left out.
execute_process(COMMAND ${CXX} -E -dM -x c++ -std=c++20 -DRC_INVOKED -I ${INCLUDE} ${INCLUDE}/${HEADER}
  OUTPUT_VARIABLE macros RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not read the macros of ${HEADER}: ${errors}")
endif()
string(REGEX REPLACE "#define _[^\n]*\n" "" macros "${macros}")
file(WRITE ${OUT}.tmp "// Generated from ${HEADER}: its macros only, for resource scripts.\n${macros}")
file(RENAME ${OUT}.tmp ${OUT})
