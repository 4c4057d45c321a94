# Installation into the standard prefix paths and the Debian package.
#   programs        bin/vaultine, bin/vaultine-cli
#   menu entry      share/applications/vaultine.desktop
#   file type       share/mime/packages/vaultine.xml
#   icons           share/icons/hicolor/<size>/apps/vaultine.png (from src/gui)
#   help pages      share/vaultine/{htmlhelp,assistant}/
include(GNUInstallDirs)

install(FILES resources/desktop/vaultine.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/desktop/vaultine-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME vaultine.xml)
install(DIRECTORY resources/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vaultine)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
include(CPack)
