# The module built a second time by mingw-w64, against the Universal CRT (ucrtbase, as
# Visual Studio builds link) instead of msvcrt, so that CRT's console binding runs in
# the end-to-end tests. This toolchain's libraries are built for msvcrt; what it takes:
# _UCRT for the headers, and the run-time import swapped for the Universal CRT's
# (libstdc++, libgcc and libmingwex stay static as in the main module). GCC 14 and later
# do that swap with -mcrtdll=ucrt; older ones only through their specs, with -lmsvcrt
# replaced by -lucrt. Whichever way is taken must give a program that imports the
# Universal CRT and not msvcrt: a build that cannot make this module stops here rather
# than drop its tests.
# Sets UCRT_LINK_OPTIONS (and UCRT_LINK_DEPENDS, a file to relink on) for the other
# programs built against the Universal CRT.

set(ucrt_probe_dir "${CMAKE_BINARY_DIR}/ucrt-probe")
file(MAKE_DIRECTORY "${ucrt_probe_dir}")
file(WRITE "${ucrt_probe_dir}/probe.cpp"
    "#include <cstdio>\nint main() { std::printf(\"%d\\n\", 1); return 0; }\n")

# ucrt_probe(RESULT OPTION...): RESULT is true if a program linked with these options
# imports the Universal CRT's stdio and no msvcrt; ucrt_probe_report says what was seen.
function(ucrt_probe result)
    set(${result} FALSE PARENT_SCOPE)
    execute_process(
        COMMAND ${CMAKE_CXX_COMPILER} -D_UCRT -static ${ARGN} probe.cpp -o probe.exe
        WORKING_DIRECTORY "${ucrt_probe_dir}"
        RESULT_VARIABLE link_result OUTPUT_VARIABLE link_output ERROR_VARIABLE link_output
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
    if(NOT link_result EQUAL 0)
        set(ucrt_probe_report "${ucrt_probe_report}\n  ${ARGN}: does not link: ${link_output}"
            PARENT_SCOPE)
        return()
    endif()
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p probe.exe
        WORKING_DIRECTORY "${ucrt_probe_dir}" OUTPUT_VARIABLE headers)
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
    string(TOLOWER "${imports}" imports)
    if(imports MATCHES "msvcrt" OR NOT imports MATCHES "api-ms-win-crt-stdio|ucrtbase")
        set(ucrt_probe_report "${ucrt_probe_report}\n  ${ARGN}: imports ${imports}" PARENT_SCOPE)
        return()
    endif()
    set(${result} TRUE PARENT_SCOPE)
endfunction()

set(ucrt_probe_report "")
ucrt_probe(ucrt_by_option -mcrtdll=ucrt)
if(ucrt_by_option)
    set(UCRT_LINK_OPTIONS -mcrtdll=ucrt)
    set(UCRT_LINK_DEPENDS "")
else()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpspecs
        OUTPUT_VARIABLE default_specs RESULT_VARIABLE specs_result)
    string(REPLACE "-lmsvcrt " "-lucrt " ucrt_specs "${default_specs}")
    set(UCRT_LINK_DEPENDS "${CMAKE_BINARY_DIR}/ucrt.specs")
    file(WRITE "${UCRT_LINK_DEPENDS}" "${ucrt_specs}")
    set(UCRT_LINK_OPTIONS "-specs=${UCRT_LINK_DEPENDS}")
    ucrt_probe(ucrt_by_specs ${UCRT_LINK_OPTIONS})
    if(NOT specs_result EQUAL 0 OR NOT ucrt_by_specs)
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} cannot link against the Universal CRT, so "
            "DvarConsole-ucrt.dll and its tests cannot be built. Tried:${ucrt_probe_report}")
    endif()
endif()
message(STATUS "Universal CRT build linked with ${UCRT_LINK_OPTIONS}")

add_library(DvarConsole-ucrt SHARED ${MODULE_SOURCES})
set_target_properties(DvarConsole-ucrt PROPERTIES PREFIX "" OUTPUT_NAME DvarConsole-ucrt)
target_include_directories(DvarConsole-ucrt PRIVATE src)
target_compile_definitions(DvarConsole-ucrt PRIVATE _UCRT)
target_compile_options(DvarConsole-ucrt PRIVATE ${WARNINGS} -O2 -msse2)
target_link_options(DvarConsole-ucrt PRIVATE ${MODULE_LINK_OPTIONS} ${UCRT_LINK_OPTIONS})
if(UCRT_LINK_DEPENDS)
    set_property(TARGET DvarConsole-ucrt APPEND PROPERTY LINK_DEPENDS "${UCRT_LINK_DEPENDS}")
endif()
dvarconsole_add_version_resource(DvarConsole-ucrt "Corvel's Console for MW3 (Universal CRT build)"
    DvarConsole-ucrt.dll)
