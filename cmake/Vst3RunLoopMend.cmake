# JUCE 7.0.5's VST3 wrapper keeps the host run loop of every open editor in a multiset and, when
# one editor's view detaches, erases that run loop by value: every registration of it goes. A
# host that hands each window the same run loop then stops serving the other editors' timers and
# events, and they freeze until another editor opens. Newer JUCE erases a single element. A host
# may also call removed() for a view that never attached, or twice: the erase then finds nothing
# and must leave the set alone.
#
# A mend of qvn_mend_juce_wrapper (cmake/JuceWrapperMend.cmake).

set(qvn_mend "VST3 run loop mend")
set(qvn_mend_advice "check whether it still erases every registration of a run loop when one "
    "editor closes, then adapt or drop cmake/Vst3RunLoopMend.cmake.")

set(qvn_erase_all "hostRunLoops.erase (runLoop);")
set(qvn_erase_one "{ const auto found = hostRunLoops.find (runLoop); if (found != hostRunLoops.end()) hostRunLoops.erase (found); }")
set(qvn_mend_texts qvn_erase_all qvn_erase_one)
