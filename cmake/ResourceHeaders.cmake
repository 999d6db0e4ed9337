# Writes OUT: every macro that HEADER (in INCLUDE) defines, as windres's
# preprocessor should see it, and no declarations. Names that begin with an
# underscore belong to the compiler and the C library and are left out.
execute_process(COMMAND ${CC} -E -dM -x c -DRC_INVOKED -I ${INCLUDE} ${INCLUDE}/${HEADER}
  OUTPUT_VARIABLE macros RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not read the macros of ${HEADER}: ${errors}")
endif()
string(REGEX REPLACE "#define _[^\n]*\n" "" macros "${macros}")
file(WRITE ${OUT}.tmp "// Generated from ${HEADER}: its macros only, for resource scripts.\n${macros}")
file(RENAME ${OUT}.tmp ${OUT})
