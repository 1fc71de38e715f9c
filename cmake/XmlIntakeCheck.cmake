# Fails when product code hands text to JUCE's own XML parser, which trusts its input: every
# XML text from outside goes through StrictXmlReader (framework/state). With -DRULE=writer it
# fails instead when product code asks JUCE for single-line XML, which JUCE writes wrongly for
# text beside elements: SingleLineXmlWriter (framework/state) writes that form.
# -DSOURCE_DIR=<repository> [-DRULE=reader|writer]

cmake_minimum_required(VERSION 3.22)

if(RULE STREQUAL "writer")
    set(pattern "singleLine *\\(")
    set(message "JUCE's single-line XML writer called where SingleLineXmlWriter must write")
else()
    set(pattern "parseXML|XmlDocument|getXmlFromBinary")
    set(message "JUCE's XML parser called where StrictXmlReader must read")
endif()

set(offenders "")

foreach(folder framework processor plugin gui)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")

    foreach(source IN LISTS sources)
        file(STRINGS "${source}" lines REGEX "${pattern}")

        foreach(line IN LISTS lines)
            file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
            list(APPEND offenders "${name}: ${line}")
        endforeach()
    endforeach()
endforeach()

if(offenders)
    list(JOIN offenders "\n  " report)
    message(FATAL_ERROR "${message}:\n  ${report}")
endif()
