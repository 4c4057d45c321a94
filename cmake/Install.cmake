# Installation into the standard prefix paths and the Debian package.
#   programs        bin/vaultine, bin/vaultine-cli
#   menu entry      share/applications/vaultine.desktop
#   file type       share/mime/packages/vaultine.xml
#   icons           share/icons/hicolor/<size>/apps/vaultine.png (from src/gui)
#   file managers   share/kio/servicemenus/vaultine-*.desktop,
#                   share/nemo/actions/vaultine-*.nemo_action
#   help pages      share/vaultine/{htmlhelp,assistant}/
# A program that runs from such a prefix finds these and writes per user
# only what they cannot give (the Nautilus scripts, the autostart entry, a
# caption changed in the registry store).
include(GNUInstallDirs)

install(FILES resources/desktop/vaultine.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/desktop/vaultine-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME vaultine.xml)
file(GLOB VAULTINE_SERVICE_MENUS resources/desktop/kio/*.desktop)
install(FILES ${VAULTINE_SERVICE_MENUS} DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus)
file(GLOB VAULTINE_NEMO_ACTIONS resources/desktop/nemo/*.nemo_action)
install(FILES ${VAULTINE_NEMO_ACTIONS} DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions)
install(DIRECTORY resources/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vaultine)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Uninstalling: remove the files listed in install_manifest.txt; what users
# registered in their own homes goes with "vaultine --unregister", run by
# each user before the program is removed.
install(CODE [[
  message(STATUS "Uninstall: xargs rm -f < install_manifest.txt; before that, each user "
                 "who registered Vaultine per user runs 'vaultine --unregister' (or "
                 "'vaultine-cli desktop unregister') to remove its entries from their home.")
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vaultine)
set(CPACK_PACKAGE_VENDOR "Vaultine developers")
set(CPACK_PACKAGE_CONTACT "Vaultine developers <maintainers@vaultine.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Protect files with a password")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Run-time dependencies come from the libraries the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libnotify-bin")
# The removal scripts tell how a user's own registration is cleaned.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/prerm;${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
