# The test set-up itself: a GoogleTest program whose one test fails two checks must report both
# failures, end its run with GoogleTest's own summary and exit 1. Under wine a failed check must
# not end the program (see tests/gtest_no_debug_output.h).
#
# cmake -DPROGRAM=<harness_program> [-DEMULATOR=<runner>] -P check_failing_program.cmake
cmake_policy(VERSION 3.25)

execute_process(COMMAND ${EMULATOR} ${PROGRAM} --gtest_brief=1
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
string(REPLACE "\r" "" out "${out}") # a Windows program's text-mode output
set(problems "")
if(NOT rc EQUAL 1)
    string(APPEND problems "exit status ${rc}, not 1\n")
endif()
# The first check's report, then the second's, then the failed test and the summary.
set(first "Failure\nExpected equality of these values:\n  std::string\\(\"x\"\\)\n    Which is: \"x\"\n  \"\"\n")
set(second "Failure\nExpected equality of these values:\n  1\n  2\n")
foreach(what IN ITEMS first second)
    if(NOT out MATCHES "${${what}}")
        string(APPEND problems "the ${what} failed check is not reported\n")
    endif()
endforeach()
if(NOT out MATCHES "${first}.*${second}.*\\[  FAILED  \\] Harness\\.ReportsEveryFailure[^\n]*\n.*\\[  PASSED  \\] 0 tests\\.")
    string(APPEND problems "not both failures, then the failed test and GoogleTest's summary, in that order\n")
endif()
if(problems)
    message(NOTICE "--- the program's output:\n${out}${err}---")
    message(FATAL_ERROR "${problems}")
endif()
