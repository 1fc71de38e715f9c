# The steps every mend of a JUCE plug-in wrapper shares. JUCE comes from the system (Debian's
# package) and is not ours to change, so no JUCE source is kept in this repository: at configure
# time a wrapper is read from the installed modules, texts in it are replaced, and the format's
# target compiles the mended copy from the build folder in place of the original.

# Reads a wrapper of the installed juce_audio_plugin_client module, given by its path inside the
# module ("VST3/juce_VST3_Wrapper.cpp"), into out_text; its full path goes into out_source.
function(qvn_read_juce_wrapper path out_text out_source)
    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(source "${module_path}/juce_audio_plugin_client/${path}")
    file(READ "${source}" text)
    set(${out_text} "${text}" PARENT_SCOPE)
    set(${out_source} "${source}" PARENT_SCOPE)
endfunction()

# Fails configuring unless the text of each variable named after TEXTS occurs exactly once in
# text: on another JUCE a mend is never compiled against a wrapper it was not written for, nor
# silently left out. ADVICE says what to check before adapting or dropping the mend.
function(qvn_expect_once_in_wrapper text source mend)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "TEXTS;ADVICE")
    list(JOIN arg_ADVICE "" advice)

    foreach(variable IN LISTS arg_TEXTS)
        string(FIND "${text}" "${${variable}}" first)
        string(FIND "${text}" "${${variable}}" last REVERSE)

        if(first EQUAL -1 OR NOT first EQUAL last)
            message(FATAL_ERROR "The ${mend} expects this text once in ${source}:\n${${variable}}\n"
                "This JUCE differs from 7.0.5: ${advice}")
        endif()
    endforeach()
endfunction()

# Writes the mended text to copy and has the format's interface library compile it in place of
# its unit (unit_name), which holds nothing but an include of the wrapper.
function(qvn_use_juce_wrapper_copy format_library unit_name source copy text)
    # Written only when it differs, so that a new configure does not compile the wrapper again.
    file(WRITE "${copy}.new" "${text}")
    file(COPY_FILE "${copy}.new" "${copy}" ONLY_IF_DIFFERENT)
    file(REMOVE "${copy}.new")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")

    # The copy includes its neighbours as "../utility/...": it finds them from the original's folder.
    get_filename_component(folder "${source}" DIRECTORY)
    set_source_files_properties("${copy}" PROPERTIES INCLUDE_DIRECTORIES "${folder}")

    get_target_property(sources ${format_library} INTERFACE_SOURCES)
    set(unit ${sources})
    string(REPLACE "." "\\." unit_pattern "${unit_name}")
    list(FILTER unit INCLUDE REGEX "/${unit_pattern}$")
    list(LENGTH unit units)

    if(NOT units EQUAL 1)
        message(FATAL_ERROR "Mending ${source} expects one ${unit_name} among the sources of "
            "${format_library}, found: ${unit}")
    endif()

    list(REMOVE_ITEM sources ${unit})
    list(APPEND sources "${copy}")
    set_target_properties(${format_library} PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()
