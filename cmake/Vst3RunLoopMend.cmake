# JUCE 7.0.5's VST3 wrapper keeps the host run loop of every open editor in a multiset and, when
# one editor's view detaches, erases that run loop by value: every registration of it goes. A
# host that hands each window the same run loop then stops serving the other editors' timers and
# events, and they freeze until another editor opens. Newer JUCE erases a single element. A host
# may also call removed() for a view that never attached, or twice: the erase then finds nothing
# and must leave the set alone.
#
# The wrapper is copied and mended at configure time (cmake/JuceWrapperCopy.cmake): when the text
# is not found once (another JUCE), configuring fails.

include("${CMAKE_CURRENT_LIST_DIR}/JuceWrapperCopy.cmake")

qvn_read_juce_wrapper("VST3/juce_VST3_Wrapper.cpp" qvn_wrapper_text qvn_wrapper_source)
set(qvn_erase_all "hostRunLoops.erase (runLoop);")
set(qvn_erase_one "{ const auto found = hostRunLoops.find (runLoop); if (found != hostRunLoops.end()) hostRunLoops.erase (found); }")
qvn_expect_once_in_wrapper("${qvn_wrapper_text}" "${qvn_wrapper_source}" "VST3 run loop mend"
    TEXTS qvn_erase_all ADVICE "check whether it still erases every registration of a run loop when one "
    "editor closes, then adapt or drop cmake/Vst3RunLoopMend.cmake.")

string(REPLACE "${qvn_erase_all}" "${qvn_erase_one}" qvn_wrapper_text "${qvn_wrapper_text}")

# The second mend of the same copy: a restart request inside the host's state call.
include("${CMAKE_CURRENT_LIST_DIR}/Vst3StateRestartMend.cmake")

qvn_use_juce_wrapper_copy(juce_audio_plugin_client_VST3 juce_audio_plugin_client_VST3.cpp
    "${qvn_wrapper_source}" "${CMAKE_BINARY_DIR}/juce_vst3_wrapper/juce_VST3_Wrapper.cpp"
    "${qvn_wrapper_text}")
