# JUCE comes from the system (Debian's package) and is not ours to change, so no JUCE source is
# kept in this repository. A fault of a plug-in wrapper is mended at configure time instead: the
# wrapper is read from the installed modules, texts in it are replaced, and the format's target
# compiles the mended copy from the build folder in place of the original.
#
# qvn_mend_juce_wrapper(<wrapper> FORMAT_LIBRARY <library> UNIT <unit> MENDS <file>...)
#   <wrapper>       the wrapper's path inside juce_audio_plugin_client ("VST3/juce_VST3_Wrapper.cpp")
#   FORMAT_LIBRARY  the format's interface library, whose sources hold the unit
#   UNIT            the unit that holds nothing but an include of the wrapper
#   MENDS           files that each describe one mend, included here in turn. Each sets:
#                     qvn_mend         what it mends, for the messages
#                     qvn_mend_advice  what to check before adapting or dropping it (its
#                                      parts are joined)
#                     qvn_mend_texts   pairs of variable names: a text of the wrapper, then what
#                                      replaces it
#
# Each replaced text must occur exactly once in the wrapper (as the mends before have left it),
# or configuring fails with the mend's advice: on another JUCE a mend is never compiled against
# a wrapper it was not written for, nor silently left out. A mend's replacement may include
# headers of ours, by their path from the project's folder.
function(qvn_mend_juce_wrapper wrapper)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FORMAT_LIBRARY;UNIT" "MENDS")
    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(source "${module_path}/juce_audio_plugin_client/${wrapper}")
    file(READ "${source}" text)
    # The mends' texts end their lines in LF.
    string(REPLACE "\r\n" "\n" text "${text}")

    foreach(mend_file IN LISTS arg_MENDS)
        unset(qvn_mend)
        unset(qvn_mend_advice)
        unset(qvn_mend_texts)
        include("${mend_file}")
        list(JOIN qvn_mend_advice "" qvn_mend_advice)
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${mend_file}")
        list(LENGTH qvn_mend_texts count)
        math(EXPR odd "${count} % 2")

        if(count EQUAL 0 OR odd)
            message(FATAL_ERROR "${mend_file} names no pairs of texts in qvn_mend_texts")
        endif()

        math(EXPR last "${count} - 1")

        foreach(index RANGE 0 ${last} 2)
            math(EXPR next "${index} + 1")
            list(GET qvn_mend_texts ${index} found_variable)
            list(GET qvn_mend_texts ${next} replacement_variable)
            string(FIND "${text}" "${${found_variable}}" first)
            string(FIND "${text}" "${${found_variable}}" last_found REVERSE)

            if(first EQUAL -1 OR NOT first EQUAL last_found)
                message(FATAL_ERROR "The ${qvn_mend} expects this text once in ${source}:\n"
                    "${${found_variable}}\nThis JUCE differs from 7.0.5: ${qvn_mend_advice}")
            endif()

            string(REPLACE "${${found_variable}}" "${${replacement_variable}}" text "${text}")
        endforeach()
    endforeach()

    # Written only when it differs, so that a new configure does not compile the wrapper again.
    get_filename_component(name "${wrapper}" NAME)
    string(MAKE_C_IDENTIFIER "${arg_FORMAT_LIBRARY}" folder)
    set(copy "${CMAKE_BINARY_DIR}/juce_wrappers/${folder}/${name}")
    file(WRITE "${copy}.new" "${text}")
    file(COPY_FILE "${copy}.new" "${copy}" ONLY_IF_DIFFERENT)
    file(REMOVE "${copy}.new")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")

    # The copy includes its neighbours as "../utility/...": it finds them from the original's
    # folder.
    get_filename_component(original_folder "${source}" DIRECTORY)
    set_source_files_properties("${copy}" PROPERTIES INCLUDE_DIRECTORIES "${original_folder}")

    get_target_property(sources ${arg_FORMAT_LIBRARY} INTERFACE_SOURCES)
    set(unit ${sources})
    string(REPLACE "." "\\." unit_pattern "${arg_UNIT}")
    list(FILTER unit INCLUDE REGEX "/${unit_pattern}$")
    list(LENGTH unit units)

    if(NOT units EQUAL 1)
        message(FATAL_ERROR "Mending ${source} expects one ${arg_UNIT} among the sources of "
            "${arg_FORMAT_LIBRARY}, found: ${unit}")
    endif()

    list(REMOVE_ITEM sources ${unit})
    list(APPEND sources "${copy}")
    set_target_properties(${arg_FORMAT_LIBRARY} PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()
