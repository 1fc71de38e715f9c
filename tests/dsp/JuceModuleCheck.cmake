# Fails when a source in SOURCE_DIR includes a JUCE module other than juce_core and
# juce_audio_basics, or JUCE's catch-all header: the engine must build without JUCE's GUI.
file(GLOB sources "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(offenders "")

foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]*(juce_|JuceHeader)")

    foreach(line IN LISTS includes)
        if(NOT line MATCHES "[<\"](juce_core|juce_audio_basics)/")
            list(APPEND offenders "${source}: ${line}")
        endif()
    endforeach()
endforeach()

if(offenders)
    list(JOIN offenders "\n" report)
    message(FATAL_ERROR "JUCE modules beyond juce_core and juce_audio_basics:\n${report}")
endif()

list(LENGTH sources count)
message(STATUS "${count} sources include no other JUCE module")
