# The module built a second time by mingw-w64, against the Universal CRT (ucrtbase, as
# Visual Studio builds link) instead of msvcrt, so that CRT's console binding runs in
# the end-to-end tests. This toolchain's libraries are built for msvcrt; what it takes:
# _UCRT for the headers, and the compiler's own specs with -lmsvcrt swapped for -lucrt
# (libstdc++, libgcc and libmingwex stay static as in the main module).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpspecs
    OUTPUT_VARIABLE default_specs RESULT_VARIABLE specs_result)
string(REPLACE "-lmsvcrt " "-lucrt " ucrt_specs "${default_specs}")
if(NOT specs_result EQUAL 0 OR ucrt_specs STREQUAL default_specs)
    message(WARNING "cannot make a Universal CRT specs file: no DvarConsole-ucrt.dll")
    return()
endif()
set(UCRT_SPECS "${CMAKE_BINARY_DIR}/ucrt.specs")
file(WRITE "${UCRT_SPECS}" "${ucrt_specs}")

add_library(DvarConsole-ucrt SHARED ${MODULE_SOURCES})
set_target_properties(DvarConsole-ucrt PROPERTIES PREFIX "" OUTPUT_NAME DvarConsole-ucrt)
target_include_directories(DvarConsole-ucrt PRIVATE src)
target_compile_definitions(DvarConsole-ucrt PRIVATE _UCRT)
target_compile_options(DvarConsole-ucrt PRIVATE ${WARNINGS} -O2 -msse2)
target_link_options(DvarConsole-ucrt PRIVATE ${MODULE_LINK_OPTIONS} "-specs=${UCRT_SPECS}")
set_property(TARGET DvarConsole-ucrt APPEND PROPERTY LINK_DEPENDS "${UCRT_SPECS}")
dvarconsole_add_version_resource(DvarConsole-ucrt "Corvel's Console for MW3 (Universal CRT build)"
    DvarConsole-ucrt.dll)
