# The memcheck test: a short session of the end-to-end driver with the
# program under memcheck, then giudice_memcheck on memcheck's report. The
# judge runs even after a failed session: a memory error is often why it
# failed.
#
#   cmake -DPROVA_UTENTE=... -DDRIVER=... -DGIUDICE=... -DVALGRIND=...
#         -DSOPPRESSIONI=... -DPROGRAMMA=... -DRAPPORTO=... -P memcheck.cmake

# A report left by an earlier run must not be judged as this one's.
file(REMOVE ${RAPPORTO})
execute_process(
  COMMAND ${PROVA_UTENTE} ${DRIVER} breve
          -- ${VALGRIND} --tool=memcheck --xml=yes --xml-file=${RAPPORTO}
          --leak-check=full --num-callers=50 --keep-debuginfo=yes
          --gen-suppressions=all --suppressions=${SOPPRESSIONI}
          ${PROGRAMMA}
  RESULT_VARIABLE sessione)
execute_process(COMMAND ${GIUDICE} ${RAPPORTO} ${PROGRAMMA}
                RESULT_VARIABLE giudizio)
if(NOT sessione EQUAL 0 OR NOT giudizio EQUAL 0)
  message(FATAL_ERROR "session: ${sessione}, judge: ${giudizio}")
endif()
