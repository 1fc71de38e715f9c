# Fails when product code hands text to JUCE's own XML parser, which trusts its input: every
# XML text from outside goes through StrictXmlReader (framework/state).
# -DSOURCE_DIR=<repository>

cmake_minimum_required(VERSION 3.22)

set(offenders "")

foreach(folder framework processor plugin gui)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")

    foreach(source IN LISTS sources)
        file(STRINGS "${source}" lines REGEX "parseXML|XmlDocument|getXmlFromBinary")

        foreach(line IN LISTS lines)
            file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
            list(APPEND offenders "${name}: ${line}")
        endforeach()
    endforeach()
endforeach()

if(offenders)
    list(JOIN offenders "\n  " report)
    message(FATAL_ERROR "JUCE's XML parser called where StrictXmlReader must read:\n  ${report}")
endif()
