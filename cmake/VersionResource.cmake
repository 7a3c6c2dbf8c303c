# Gives a Windows program or DLL a version resource (product name, file description,
# the project's version), as Windows shows in the file's properties. One line a target:
#   dvarconsole_add_version_resource(TARGET "File description" FileName.exe)
set(DVARCONSOLE_VERSION_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/VersionInfo.rc.in")

function(dvarconsole_add_version_resource target description file_name)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(VERSION_FILE_TYPE 1)  # VFT_APP
    else()
        set(VERSION_FILE_TYPE 2)  # VFT_DLL
    endif()
    set(VERSION_DESCRIPTION "${description}")
    set(VERSION_FILE_NAME "${file_name}")
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc")
    configure_file("${DVARCONSOLE_VERSION_TEMPLATE}" "${rc}" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
endfunction()
