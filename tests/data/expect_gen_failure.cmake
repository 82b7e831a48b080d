# Runs the word list generator on malformed input and passes only if it fails, names the file
# and line of the fault, and leaves no output behind.
#   cmake -DGEN=<tm_wordlist_gen> -DLIST=<list.txt> -DOUT=<out.inc> -DEXPECT=<regex> -P this
# With -DMEANINGS=<meanings.tsv> the generator checks that file against LIST (English) instead.
file(WRITE ${OUT} "stale output of an earlier run\n")
if(DEFINED MEANINGS)
    execute_process(COMMAND ${GEN} meanings english ${MEANINGS} ${OUT} ${LIST}
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
else()
    execute_process(COMMAND ${GEN} hindi 3 ${LIST} ${OUT} RESULT_VARIABLE rc ERROR_VARIABLE err)
endif()
if(rc EQUAL 0)
    message(FATAL_ERROR "the generator accepted ${LIST}")
endif()
if(NOT err MATCHES "${EXPECT}")
    message(FATAL_ERROR "expected a message matching '${EXPECT}', got:\n${err}")
endif()
if(EXISTS ${OUT})
    message(FATAL_ERROR "the generator left ${OUT} behind")
endif()
