# The release ZIP a player downloads: `cpack` in the build folder makes
# DvarConsole-VERSION-win32.zip with the module, the loader (when this build has one),
# the player's README, the licence and an example list file, in one folder, and the drop-in loader
# under each of its names in drop-in/, for the player to copy beside the game.
install(FILES "$<TARGET_FILE:DvarConsole>" DESTINATION .)
if(TARGET DvarConsoleLoader)
    install(FILES "$<TARGET_FILE:DvarConsoleLoader>" DESTINATION .)
endif()
foreach(name ${DROPIN_NAMES})
    install(FILES "$<TARGET_FILE:dropin-${name}>" DESTINATION drop-in)
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/docs/player/README.txt"
    "${PROJECT_SOURCE_DIR}/docs/player/CustomDvars1.txt" DESTINATION .)
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME DvarConsole)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "DvarConsole-${PROJECT_VERSION}-win32")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# DvarConsole-VERSION-win32.zip.sha256 beside the ZIP, as sha256sum -c reads it: the
# loader is unsigned, so a player checks the download by it.
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
