# Fails unless the plug-in binary BINARY exports exactly ENTRY_POINTS (a comma-separated list):
# a symbol of ours or of JUCE's left visible can clash with the host or with another plug-in
# that carries classes of the same names.
cmake_minimum_required(VERSION 3.22)

string(REPLACE "," ";" entryPoints "${ENTRY_POINTS}")

execute_process(
    COMMAND nm -D --defined-only "${BINARY}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${BINARY}: ${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
set(extra "")

foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
        list(APPEND exported "${CMAKE_MATCH_1}")

        if(NOT CMAKE_MATCH_1 IN_LIST entryPoints)
            list(APPEND extra "${CMAKE_MATCH_1}")
        endif()
    endif()
endforeach()

set(missing "")

foreach(name IN LISTS entryPoints)
    if(NOT name IN_LIST exported)
        list(APPEND missing "${name}")
    endif()
endforeach()

if(missing)
    message(FATAL_ERROR "${BINARY} does not export its entry points: ${missing}")
endif()

if(extra)
    list(LENGTH extra count)
    list(SUBLIST extra 0 20 shown)
    list(JOIN shown "\n  " report)
    message(FATAL_ERROR "${BINARY} exports ${count} symbols beyond its entry points, among them:\n  ${report}")
endif()

message(STATUS "${BINARY} exports its entry points alone: ${entryPoints}")
