# The release ZIP a player downloads: `cpack` in the build folder makes
# DvarConsole-VERSION-win32.zip with the module, the loader (when this build has one),
# the player's README, the licence and an example list file (these three with Windows line
# ends), in one folder, and the drop-in loader under each of its names in drop-in/, for
# the player to copy beside the game.
install(FILES "$<TARGET_FILE:DvarConsole>" DESTINATION .)
if(TARGET DvarConsoleLoader)
    install(FILES "$<TARGET_FILE:DvarConsoleLoader>" DESTINATION .)
endif()
foreach(name ${DROPIN_NAMES})
    install(FILES "$<TARGET_FILE:dropin-${name}>" DESTINATION drop-in)
endforeach()

# A text the player opens in Notepad, copied with CR LF line ends whatever the checkout
# has: Notepad before Windows 10 1809 shows a file of bare LF line ends as one long line.
# Made at configure time, and again whenever the text changes.
function(dvarconsole_windows_text source)
    file(READ "${source}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    get_filename_component(name "${source}" NAME)
    set(copy "${PROJECT_BINARY_DIR}/package-texts/${name}")
    file(WRITE "${copy}" "${text}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    install(FILES "${copy}" DESTINATION .)
endfunction()
dvarconsole_windows_text("${PROJECT_SOURCE_DIR}/docs/player/README.txt")
dvarconsole_windows_text("${PROJECT_SOURCE_DIR}/docs/player/CustomDvars1.txt")
dvarconsole_windows_text("${PROJECT_SOURCE_DIR}/LICENSE")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME DvarConsole)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "DvarConsole-${PROJECT_VERSION}-win32")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# DvarConsole-VERSION-win32.zip.sha256 beside the ZIP, as sha256sum -c reads it: the
# loader is unsigned, so a player checks the download by it.
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
