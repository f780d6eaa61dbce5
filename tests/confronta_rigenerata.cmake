# Regenerates the built-in surface and compares it byte for byte with the
# committed declaration, so the data cannot drift from its generator.
execute_process(COMMAND ${GENERATORE} ${USCITA} RESULT_VARIABLE esito)
if(NOT esito EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${esito}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${USCITA} ${ATTESO}
                RESULT_VARIABLE diversi)
if(NOT diversi EQUAL 0)
  message(FATAL_ERROR "${ATTESO} differs from what the generator writes "
                      "(${USCITA}); regenerate it")
endif()
