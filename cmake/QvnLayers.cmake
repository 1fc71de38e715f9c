# Keeps the layers apart on every build: the include rules of LayerCheck.cmake run before any
# library compiles, and the link rules below stop the configure step.

# Fails when `target` links, directly or through its dependencies, a target matching `pattern`.
function(qvn_forbid_link target pattern reason)
    set(pending ${target})
    set(seen "")
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(type ${current} TYPE)
        set(links "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link IN LISTS links)
            if(link MATCHES "${pattern}")
                message(FATAL_ERROR "${target} links ${link} (through ${current}): ${reason}")
            endif()
            list(APPEND pending ${link})
        endforeach()
    endwhile()
endfunction()

qvn_forbid_link(qvn_dsp "^(qvn_juce|juce::.*|qvn_framework|qvn_processor|qvn_gui_.*|qvn_resources)$"
    "the engine links no JUCE and no other layer")
qvn_forbid_link(qvn_framework "^(qvn_gui_.*|qvn_processor|qvn_resources|qvn_dsp)$"
    "the framework is the maker's reusable layer")

qvn_forbid_link(qvn_gui_toolkit "^qvn_gui_(shell|inspection|editor)$" "the toolkit is the bottom GUI layer")
qvn_forbid_link(qvn_gui_shell "^qvn_gui_(inspection|editor)$" "the editor shell serves any product")
qvn_forbid_link(qvn_gui_shell_package "^(qvn_gui_.*|qvn_processor|qvn_resources|qvn_dsp)$"
    "the local data package builds on the framework alone")
qvn_forbid_link(qvn_gui_inspection "^qvn_gui_editor$" "the inspection page is embedded by the editor")

set(QVN_LAYER_RULES dsp,framework,gui)
set(QVN_LAYER_CHECK_COMMAND ${CMAKE_COMMAND}
    "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DPRODUCT_NAME=${QVN_PRODUCT_NAME}")

file(GLOB_RECURSE qvn_layered_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/dsp/*.h" "${PROJECT_SOURCE_DIR}/dsp/*.cpp"
    "${PROJECT_SOURCE_DIR}/framework/*.h" "${PROJECT_SOURCE_DIR}/framework/*.cpp"
    "${PROJECT_SOURCE_DIR}/gui/*.h" "${PROJECT_SOURCE_DIR}/gui/*.cpp")

add_custom_command(
    OUTPUT "${CMAKE_BINARY_DIR}/layer_check.stamp"
    COMMAND ${QVN_LAYER_CHECK_COMMAND} "-DRULES=${QVN_LAYER_RULES}" -P "${PROJECT_SOURCE_DIR}/cmake/LayerCheck.cmake"
    COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/layer_check.stamp"
    DEPENDS ${qvn_layered_sources} "${PROJECT_SOURCE_DIR}/cmake/LayerCheck.cmake"
    COMMENT "Checking the layering rules"
    VERBATIM)
add_custom_target(qvn_layer_check ALL DEPENDS "${CMAKE_BINARY_DIR}/layer_check.stamp")

foreach(library qvn_dsp qvn_framework qvn_processor qvn_gui_toolkit qvn_gui_shell_package qvn_gui_shell qvn_gui_inspection qvn_gui_editor)
    if(TARGET ${library})
        add_dependencies(${library} qvn_layer_check)
    endif()
endforeach()
