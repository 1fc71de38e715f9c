# JUCE's modules compiled once, into one static library that every target links.
# The module targets are linked privately so that their sources are not compiled
# again by each consumer; include paths and module flags are re-exported by hand.

set(QVN_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_formats juce_audio_processors
    juce_audio_devices juce_audio_utils juce_opengl juce_cryptography)
set(qvn_juce_hosts_vst3 1)

# Instrumented for ThreadSanitizer (with QVN_CORE_ONLY) or for the fuzz targets, JUCE is
# compiled for that build alone: it carries only the modules the framework, DSP and processor
# use (the GUI modules come as the audio processors module's own dependencies), and hosts no
# plug-ins.
if((QVN_CORE_ONLY AND QVN_TSAN) OR QVN_FUZZ)
    set(QVN_JUCE_MODULES
        juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
        juce_gui_extra juce_audio_basics juce_audio_processors)
    set(qvn_juce_hosts_vst3 0)
endif()

find_package(CURL REQUIRED)
find_package(Threads REQUIRED)
# Debian's JUCE carries no image or zlib code of its own: it links the system libraries.
pkg_check_modules(QVN_JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)

add_library(qvn_juce STATIC)

foreach(module IN LISTS QVN_JUCE_MODULES)
    target_link_libraries(qvn_juce PRIVATE juce::${module})
    target_compile_definitions(qvn_juce PUBLIC JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

get_target_property(qvn_juce_module_path juce::juce_core INTERFACE_JUCE_MODULE_PATH)

# Of JUCE, the fuzzers' coverage takes juce_core alone: its readers (base64, numbers in text,
# streams, zip records) see the inputs. The other modules run a few paths for each input and
# take a sliver of its time: instrumented for coverage they would only slow the build, and
# unoptimised they compile in a fraction of the time (the GUI module in a fifth).
if(QVN_FUZZ)
    foreach(module IN LISTS QVN_JUCE_MODULES)
        file(GLOB module_sources "${qvn_juce_module_path}/${module}/*.cpp")
        if(module STREQUAL "juce_core")
            set(options ${QVN_FUZZ_COVERAGE})
        else()
            set(options -O0)
        endif()
        set_source_files_properties(${module_sources} TARGET_DIRECTORY qvn_juce PROPERTIES COMPILE_OPTIONS "${options}")
    endforeach()
endif()

target_include_directories(qvn_juce SYSTEM PUBLIC
    "${qvn_juce_module_path}"
    "${qvn_juce_module_path}/juce_audio_processors/format_types/VST3_SDK")

target_compile_definitions(qvn_juce PUBLIC
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_FLAC=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_PLUGINHOST_VST3=${qvn_juce_hosts_vst3}
    JUCE_PLUGINHOST_VST=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)

target_link_libraries(qvn_juce PUBLIC
    PkgConfig::QVN_JUCE_SYSTEM_LIBS CURL::libcurl Threads::Threads ${CMAKE_DL_LIBS})
target_compile_options(qvn_juce PRIVATE -w)

set_target_properties(qvn_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)

# juce_core stamps its build's date and time into the library, so ccache would compile it again
# in every folder; told to overlook those, it serves a folder that compiles JUCE as build/ does.
if(CCACHE_PROGRAM)
    set_target_properties(qvn_juce PROPERTIES CXX_COMPILER_LAUNCHER
        "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=time_macros;${CCACHE_PROGRAM}")
endif()
