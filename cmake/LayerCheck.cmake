# The layering rules of the source folders, checked on every build (cmake -P).
#   dsp        includes no JUCE header and nothing from the other folders;
#   framework  includes nothing from the GUI, the processor, the plug-in or the resources,
#              and names no product (no word of PRODUCT_NAME);
#   gui        never includes the engine: the editor sees only what the processor exposes;
#              each GUI layer includes nothing from the layers built on it (toolkit, shell,
#              inspection page, editor), and the maker's toolkit and shell name no processor;
#              the shell's local data package includes no GUI at all.
# -DSOURCE_DIR=<repository> -DPRODUCT_NAME=<product name> [-DRULES=dsp,framework,gui]

cmake_minimum_required(VERSION 3.22)

if(NOT RULES)
    set(RULES dsp,framework,gui)
endif()
string(REPLACE "," ";" RULES "${RULES}")
string(REPLACE " " ";" product_words "${PRODUCT_NAME}")

set(include_line "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"]")
set(offenders "")

# Appends "file: line" for every include of `folder`'s sources that matches `pattern`.
function(check_includes folder pattern reason)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    set(found "")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" lines REGEX "${include_line}")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "${include_line}.*" "\\1" header "${line}")
            if(header MATCHES "${pattern}")
                file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
                list(APPEND found "${name}: ${line}  (${reason})")
            endif()
        endforeach()
    endforeach()
    set(offenders ${offenders} ${found} PARENT_SCOPE)
endfunction()

# Appends "file: word" for every source of `folder` that holds one of the words, in any case.
function(check_words folder words reason)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    set(found "")
    foreach(source IN LISTS sources)
        file(READ "${source}" text)
        string(TOLOWER "${text}" text)
        foreach(word IN LISTS words)
            string(TOLOWER "${word}" lowered)
            string(FIND "${text}" "${lowered}" at)
            if(NOT at EQUAL -1)
                file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
                list(APPEND found "${name}: \"${word}\"  (${reason})")
            endif()
        endforeach()
    endforeach()
    set(offenders ${offenders} ${found} PARENT_SCOPE)
endfunction()

if("dsp" IN_LIST RULES)
    check_includes(dsp "([Jj][Uu][Cc][Ee])" "the engine uses no JUCE")
    check_includes(dsp "^(framework|processor|gui|plugin|resources|tools)/|^BinaryData" "the engine is the bottom layer")
endif()

if("framework" IN_LIST RULES)
    check_includes(framework "^(gui|processor|plugin|resources|dsp|tools)/|^BinaryData"
                   "the framework is the maker's reusable layer")
    check_words(framework "${product_words}" "the framework names no product")
endif()

if("gui" IN_LIST RULES)
    check_includes(gui "^dsp/" "the GUI reads the engine only through the processor")
    check_includes(gui/toolkit "^gui/(shell|editor|inspection)/|^processor/" "the toolkit is the bottom GUI layer")
    check_includes(gui/shell "^gui/(editor|inspection)/|^processor/" "the editor shell serves any product")
    check_includes(gui/shell/package
                   "^gui/(toolkit|inspection|editor)/|^gui/shell/[^/]+$|^gui/shell/(editor|help|network|overlays|settings)/|^juce_(graphics|gui_basics|gui_extra|opengl)/"
                   "the local data package builds on the framework alone")
    check_includes(gui/inspection "^gui/editor/" "the inspection page is embedded by the editor")
endif()

if(offenders)
    list(JOIN offenders "\n  " report)
    message(FATAL_ERROR "Layering rules broken:\n  ${report}")
endif()
