# Helpers shared by the subsystem libraries, the tests and the tools.

# JUCE's recommended warnings, on our own targets only: JUCE's library is compiled apart, and
# the targets that compile JUCE's plug-in wrappers keep them quiet. QVN_WERROR makes them errors.
# The flags are copied from JUCE's target rather than linked, so that the engine links nothing of JUCE.
add_library(qvn_warnings INTERFACE)
get_target_property(qvn_juce_warning_flags juce::juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
target_compile_options(qvn_warnings INTERFACE ${qvn_juce_warning_flags})

if(QVN_WERROR)
    target_compile_options(qvn_warnings INTERFACE -Werror)
endif()

# Most of a source file's compile time goes to parsing JUCE's headers: our libraries, tools and
# benchmarks compile in batches of files sharing one translation unit, as the test programs do
# below. File-level helpers (anonymous namespaces, statics) therefore need names of their own
# per target: a new file shifts the batches after it. QVN_UNITY_BATCH_SIZE=0 compiles each target
# as one batch; a target that builds so builds in any batching. A file that cannot share (it
# defines a macro or a module setting for what it includes) takes SKIP_UNITY_BUILD_INCLUSION;
# CMake keeps a file with compile options of its own out of the batches by itself.
option(QVN_UNITY "Compile the libraries', tools' and benchmarks' sources in batches" ON)
set(QVN_UNITY_BATCH_SIZE 16 CACHE STRING "Library and tool sources per batch; 0 puts a target's sources in one batch")

# qvn_compile_in_batches(target enabled size)
function(qvn_compile_in_batches target enabled size)
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ${enabled} UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${size})
    if(enabled)
        # A batch includes its files, and GCC takes a type in an anonymous namespace of an
        # included file, used by a class a header shares, for a fault of that header.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()

# qvn_batch_sources(target): a library, tool or benchmark target compiled in batches.
function(qvn_batch_sources target)
    qvn_compile_in_batches(${target} ${QVN_UNITY} ${QVN_UNITY_BATCH_SIZE})
endfunction()

# qvn_add_library(name SOURCES ... [DEPENDS ...])
# One static library per subsystem folder; its headers are included by folder name.
function(qvn_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    qvn_batch_sources(${name})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PRIVATE qvn_warnings)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# Under a sanitizer, starting a process for each test costs more than most tests: with
# QVN_TEST_SHARDS set, CTest runs each test program as that many cases instead, each running
# its share of the tests (GoogleTest's sharding) in one process.
set(QVN_TEST_SHARDS 0 CACHE STRING "CTest cases per test program, each a share of its tests; 0 for one case per test")

# Most of a test file's compile time goes to parsing JUCE and GoogleTest and instantiating their
# templates: compiled in batches of sixteen files, a test program costs a fraction. Files of a
# batch share one translation unit, so file-level helpers need names of their own per program:
# a new file shifts the batches after it. QVN_TEST_UNITY_BATCH_SIZE=0 compiles each program as
# one batch; a program that builds so builds in any batching. A file that cannot share takes
# the source property SKIP_UNITY_BUILD_INCLUSION.
option(QVN_TEST_UNITY "Compile each test program's sources in batches" ON)
set(QVN_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Test sources per batch; 0 puts a test program's sources in one batch")

# The test programs' own code runs briefly and is compiled at every change: it takes -Og, which
# compiles in half the time of -O3 and keeps the flow analysis some warnings need. What it tests
# (our libraries, JUCE) keeps the build's optimisation. Under AddressSanitizer it takes -O0, a
# third of the compile time of the tree's -O1, as its run time is spent in the libraries it
# tests; the race detector's tree keeps its own level.
set(QVN_TEST_OPTIMIZATION -Og CACHE STRING "Optimisation of the test programs' own code in a build without sanitizers")

# qvn_optimize_as_test(target): code that only the tests run.
function(qvn_optimize_as_test target)
    if(QVN_ASAN)
        target_compile_options(${target} PRIVATE -O0)
    elseif(NOT qvn_sanitizers AND NOT QVN_FUZZ)
        target_compile_options(${target} PRIVATE ${QVN_TEST_OPTIMIZATION})
    endif()
endfunction()

# qvn_add_test(name SOURCES ... DEPENDS ... [DISPLAY [SCREEN WxHxD]] [TIMEOUT seconds])
# A GoogleTest executable whose cases CTest lists one by one, or in shards (QVN_TEST_SHARDS).
# DISPLAY runs it on a virtual X server of its own (tools/display.sh), of the SCREEN size if
# given.
function(qvn_add_test name)
    cmake_parse_arguments(ARG "DISPLAY" "TIMEOUT;SCREEN" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    qvn_compile_in_batches(${name} ${QVN_TEST_UNITY} ${QVN_TEST_UNITY_BATCH_SIZE})
    qvn_optimize_as_test(${name})
    target_link_libraries(${name} PRIVATE qvn_warnings)
    target_link_libraries(${name} PRIVATE qvn_test_main ${ARG_DEPENDS})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set(labels "")
    set(discovery_timeout 60)
    # A program without a display server of its own is kept off every other one: where DISPLAY
    # is unset JUCE tries display :0, and a test's server there refuses it, after which
    # LeakSanitizer's check at exit crashed now and then. No server answers to this name.
    set(environment DISPLAY=:none)
    if(ARG_DISPLAY)
        set(environment "")
        if(ARG_SCREEN)
            set(environment QVN_DISPLAY_SCREEN=${ARG_SCREEN})
        endif()
        target_link_libraries(${name} PRIVATE qvn_test_display)
        set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
            bash "${PROJECT_SOURCE_DIR}/tools/display.sh")
        set(labels LABELS display)
        # Listing the tests starts a display server first: on a loaded machine that alone
        # takes longer than the default 5 s of discovery.
        set(discovery_timeout 120)
    endif()
    if(QVN_TEST_SHARDS GREATER 0)
        math(EXPR last "${QVN_TEST_SHARDS} - 1")
        foreach(shard RANGE ${last})
            add_test(NAME ${name}.shard${shard} COMMAND ${name} --gtest_brief=1)
            set(shard_environment GTEST_TOTAL_SHARDS=${QVN_TEST_SHARDS} GTEST_SHARD_INDEX=${shard} ${environment})
            set_tests_properties(${name}.shard${shard} PROPERTIES
                ENVIRONMENT "${shard_environment}"
                TIMEOUT 1800 ${labels})
        endforeach()
    else()
        set(properties TIMEOUT ${ARG_TIMEOUT} ${labels})
        if(environment)
            list(APPEND properties ENVIRONMENT ${environment})
        endif()
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT ${discovery_timeout}
            PROPERTIES ${properties}
            TEST_PREFIX "${name}.")
    endif()
endfunction()

# qvn_glob_folder_sources(out [FOLDERS ...])
# Every .cpp of the calling folder and of the named sub-folders.
function(qvn_glob_folder_sources out)
    set(patterns "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    foreach(folder IN LISTS ARGN)
        if(NOT IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no sub-folder ${folder}")
        endif()
        list(APPEND patterns "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${patterns})
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# qvn_add_folder_library(name [FOLDERS ...] [DEPENDS ...])
# The library of the calling folder, made of every .cpp in it and in its listed sub-folders.
function(qvn_add_folder_library name)
    cmake_parse_arguments(ARG "" "" "FOLDERS;DEPENDS" ${ARGN})
    qvn_glob_folder_sources(sources ${ARG_FOLDERS})
    if(sources)
        qvn_add_library(${name} SOURCES ${sources} DEPENDS ${ARG_DEPENDS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    endif()
endfunction()

# qvn_add_folder_tests(name [FOLDERS ...] [DEPENDS ...] [DISPLAY [SCREEN WxHxD]])
# One test executable made of every .cpp in the calling test folder and its listed
# sub-folders; their shared helpers are included by name from the folder itself.
function(qvn_add_folder_tests name)
    cmake_parse_arguments(ARG "DISPLAY" "SCREEN" "FOLDERS;DEPENDS" ${ARGN})
    qvn_glob_folder_sources(sources ${ARG_FOLDERS})
    if(NOT sources)
        message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no test sources")
    endif()
    if(ARG_DISPLAY AND ARG_SCREEN)
        qvn_add_test(${name} SOURCES ${sources} DEPENDS ${ARG_DEPENDS} DISPLAY SCREEN ${ARG_SCREEN})
    elseif(ARG_DISPLAY)
        qvn_add_test(${name} SOURCES ${sources} DEPENDS ${ARG_DEPENDS} DISPLAY)
    else()
        qvn_add_test(${name} SOURCES ${sources} DEPENDS ${ARG_DEPENDS})
    endif()
    target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()
