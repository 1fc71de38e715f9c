# Runs the benchmark program BENCH with DISPLAY unset, on the microscope's benchmarks: one of
# them computes alone and must run, the others draw on the display and must each be reported
# as skipped. Every one of those is selected, so that any that still reaches for the display
# ends the run. A short minimum time keeps the one that runs cheap.
cmake_minimum_required(VERSION 3.22)

set(drawing microscopeFrameUniforms microscopeWholeFrame microscopeRebuildAndUpload microscopeMessageThreadWait)
list(JOIN drawing "|" alternatives)

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY "${BENCH}"
        "--benchmark_filter=^(microscopeFrameMaths|${alternatives})"
        --benchmark_min_time=0.01
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "The benchmarks without a display ended with ${result}:\n${output}\n${errors}")
endif()

if(NOT output MATCHES "\nmicroscopeFrameMaths +[0-9.]+ [mun]?s")
    message(FATAL_ERROR "The benchmark that needs no display did not run:\n${output}")
endif()

foreach(name IN LISTS drawing)
    if(NOT output MATCHES "\n${name}[^\n]*skipped: needs a display")
        message(FATAL_ERROR "${name} was not named as skipped:\n${output}")
    endif()

    if(output MATCHES "\n${name}[^\n]* [0-9.]+ [mun]?s ")
        message(FATAL_ERROR "${name} ran without a display:\n${output}")
    endif()
endforeach()
