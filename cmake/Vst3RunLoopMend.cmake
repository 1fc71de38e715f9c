# JUCE 7.0.5's VST3 wrapper keeps the host run loop of every open editor in a multiset and, when
# one editor's view detaches, erases that run loop by value: every registration of it goes. A
# host that hands each window the same run loop then stops serving the other editors' timers and
# events, and they freeze until another editor opens. Newer JUCE erases a single element. A host
# may also call removed() for a view that never attached, or twice: the erase then finds nothing
# and must leave the set alone.
#
# JUCE comes from the system (Debian's package) and is not ours to change, so no JUCE source is
# kept in this repository: at configure time the wrapper is copied from the installed modules
# into the build folder, that one erase is replaced, and the VST3 target compiles the copy in
# place of the original. When the text is not found (another JUCE), configuring fails, so that
# a wrapper this mend was not written for is never compiled with it or silently without it.

get_target_property(qvn_wrapper_module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(qvn_wrapper_folder "${qvn_wrapper_module_path}/juce_audio_plugin_client")
set(qvn_wrapper_source "${qvn_wrapper_folder}/VST3/juce_VST3_Wrapper.cpp")
set(qvn_wrapper_copy "${CMAKE_BINARY_DIR}/juce_vst3_wrapper/juce_VST3_Wrapper.cpp")

file(READ "${qvn_wrapper_source}" qvn_wrapper_text)
set(qvn_erase_all "hostRunLoops.erase (runLoop);")
set(qvn_erase_one "{ const auto found = hostRunLoops.find (runLoop); if (found != hostRunLoops.end()) hostRunLoops.erase (found); }")
string(FIND "${qvn_wrapper_text}" "${qvn_erase_all}" qvn_erase_at)
string(FIND "${qvn_wrapper_text}" "${qvn_erase_all}" qvn_erase_last REVERSE)

if(qvn_erase_at EQUAL -1 OR NOT qvn_erase_at EQUAL qvn_erase_last)
    message(FATAL_ERROR "The VST3 run loop mend expects '${qvn_erase_all}' once in ${qvn_wrapper_source}. "
        "This JUCE differs from 7.0.5: check whether it still erases every registration of a run "
        "loop when one editor closes, then adapt or drop cmake/Vst3RunLoopMend.cmake.")
endif()

string(REPLACE "${qvn_erase_all}" "${qvn_erase_one}" qvn_wrapper_text "${qvn_wrapper_text}")

# The second mend of the same copy: a restart request inside the host's state call.
include("${CMAKE_CURRENT_LIST_DIR}/Vst3StateRestartMend.cmake")

# Written only when it differs, so that a new configure does not compile the wrapper again.
file(WRITE "${qvn_wrapper_copy}.new" "${qvn_wrapper_text}")
file(COPY_FILE "${qvn_wrapper_copy}.new" "${qvn_wrapper_copy}" ONLY_IF_DIFFERENT)
file(REMOVE "${qvn_wrapper_copy}.new")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${qvn_wrapper_source}")

# The copy includes its neighbours as "../utility/...": it finds them from the original's folder.
set_source_files_properties("${qvn_wrapper_copy}" PROPERTIES INCLUDE_DIRECTORIES "${qvn_wrapper_folder}/VST3")

# The format's wrapper sources reach the plug-in target through JUCE's interface library; its
# VST3 unit holds nothing but an include of the wrapper, so the copy stands in for it.
get_target_property(qvn_wrapper_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
set(qvn_wrapper_unit ${qvn_wrapper_sources})
list(FILTER qvn_wrapper_unit INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
list(LENGTH qvn_wrapper_unit qvn_wrapper_units)

if(NOT qvn_wrapper_units EQUAL 1)
    message(FATAL_ERROR "The VST3 run loop mend expects one juce_audio_plugin_client_VST3.cpp among "
        "the VST3 wrapper's sources, found: ${qvn_wrapper_unit}")
endif()

list(REMOVE_ITEM qvn_wrapper_sources ${qvn_wrapper_unit})
list(APPEND qvn_wrapper_sources "${qvn_wrapper_copy}")
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${qvn_wrapper_sources}")
