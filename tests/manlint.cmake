# The manual pages format without a single warning: groff -ww -z.
foreach(page ${PAGES})
  execute_process(COMMAND "${GROFF}" -k -Tutf8 -ww -z -man "${page}"
                  RESULT_VARIABLE status ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${page}:\n${warnings}")
  endif()
endforeach()
