# Makes one drop-in's export table from its list file (NAME.exports: one export a line,
# a name or @ORDINAL; # starts a comment): NAME.def, exporting each stub under the real
# name (or at the real ordinal, without a name), and NAMEExports.cpp with the table and
# the stubs. Run at configure time; the list file is a configure dependency.
# Usage: dropin_generate_exports(NAME LIST_FILE OUTPUT_DIR)
function(dropin_generate_exports name list output_dir)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
    file(STRINGS ${list} lines)
    set(def "; Made from ${name}.exports by the build: each export the stub of that index.\n")
    string(APPEND def "LIBRARY ${name}.dll\nEXPORTS\n")
    set(table "")
    set(stubs "")
    set(stub_table "")
    set(index 0)
    foreach(line ${lines})
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()
        if(line MATCHES "^@([0-9]+)$")
            string(APPEND def "    DropInOrdinal${CMAKE_MATCH_1} = DropInStub${index} @${CMAKE_MATCH_1} NONAME\n")
            string(APPEND table "    {nullptr, ${CMAKE_MATCH_1}},\n")
        elseif(line MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
            string(APPEND def "    ${line} = DropInStub${index}\n")
            string(APPEND table "    {\"${line}\", 0},\n")
        else()
            message(FATAL_ERROR "${list}: not an export: ${line}")
        endif()
        string(APPEND stubs "DROPIN_STUB(${index})\n")
        string(APPEND stub_table "    DropInStub${index},\n")
        math(EXPR index "${index} + 1")
    endforeach()
    file(GENERATE OUTPUT ${output_dir}/${name}.def CONTENT "${def}")
    file(GENERATE OUTPUT ${output_dir}/${name}Exports.cpp CONTENT
"// Made from ${name}.exports by the build: ${name}.dll's exports and their stubs.
#include \"DropIn.h\"

const wchar_t SystemDllName[] = L\"${name}.dll\";
const SystemExport SystemExports[] = {
${table}};
void* volatile SystemExportSlots[${index}] = {};

${stubs}
void (*const SystemExportStubs[])() = {
${stub_table}};
const unsigned SystemExportCount = ${index};
")
endfunction()
