# LLVM's linker, where installed: it links the test programs and plug-ins in a third of the
# CPU time of the GNU linker, and in every build tree. QVN_LINKER=default keeps the compiler's own.
find_program(QVN_LLD_PROGRAM ld.lld)
if(QVN_LLD_PROGRAM)
    set(qvn_default_linker lld)
else()
    set(qvn_default_linker default)
endif()
set(QVN_LINKER ${qvn_default_linker} CACHE STRING "Linker of the executables and plug-ins: lld or default")

if(QVN_LINKER STREQUAL "lld")
    add_link_options(-fuse-ld=lld)
elseif(NOT QVN_LINKER STREQUAL "default")
    message(FATAL_ERROR "QVN_LINKER must be lld or default, not ${QVN_LINKER}")
endif()
