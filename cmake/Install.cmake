# Installation into the standard prefix paths and the Debian package.
#   programs        bin/vaultine, bin/vaultine-cli
#   menu entry      share/applications/io.github.vaultine.Vaultine.desktop
#   file type       share/mime/packages/vaultine.xml
#   icons           share/icons/hicolor/<size>/apps/vaultine.png (from src/gui)
#   file managers   share/kio/servicemenus/vaultine-*.desktop,
#                   share/nemo/actions/vaultine-*.nemo_action
#   help pages      share/vaultine/{htmlhelp,assistant}/
#   software centre share/metainfo/io.github.vaultine.Vaultine.metainfo.xml
#   manuals         share/man/man1/vaultine.1.gz, vaultine-cli.1.gz
#   completion      share/bash-completion/completions/vaultine-cli,
#                   share/zsh/vendor-completions/_vaultine-cli
#   package papers  share/doc/vaultine/{copyright,changelog.gz} (packaging/debian/)
# A program that runs from such a prefix finds these and writes per user
# only what they cannot give (the Nautilus scripts, the autostart entry, a
# caption changed in the registry store).
include(GNUInstallDirs)
# Debian's place for a package's papers: named after the package, not the
# CMake project.
set(VAULTINE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/vaultine)

install(FILES resources/desktop/io.github.vaultine.Vaultine.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/desktop/vaultine-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME vaultine.xml)
file(GLOB VAULTINE_SERVICE_MENUS resources/desktop/kio/*.desktop)
install(FILES ${VAULTINE_SERVICE_MENUS} DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus)
file(GLOB VAULTINE_NEMO_ACTIONS resources/desktop/nemo/*.nemo_action)
install(FILES ${VAULTINE_NEMO_ACTIONS} DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions)
install(DIRECTORY resources/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vaultine)
install(FILES README.md DESTINATION ${VAULTINE_DOCDIR})
install(FILES resources/desktop/io.github.vaultine.Vaultine.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages and the changelog, compressed as Debian wants them (gzip -9n:
# no file name or time stamp inside, so the same sources give the same bytes).
find_program(VAULTINE_GZIP gzip REQUIRED)
set(VAULTINE_GZIPPED)
foreach(source docs/man/vaultine.1 docs/man/vaultine-cli.1 packaging/debian/changelog)
  get_filename_component(name ${source} NAME)
  set(gzipped ${CMAKE_BINARY_DIR}/gzipped/${name}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${CMAKE_BINARY_DIR}/gzipped/${name}
    COMMAND ${VAULTINE_GZIP} -9nf ${CMAKE_BINARY_DIR}/gzipped/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND VAULTINE_GZIPPED ${gzipped})
endforeach()
add_custom_target(vaultine_gzipped_docs ALL DEPENDS ${VAULTINE_GZIPPED})
install(FILES ${CMAKE_BINARY_DIR}/gzipped/vaultine.1.gz ${CMAKE_BINARY_DIR}/gzipped/vaultine-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/gzipped/changelog.gz packaging/debian/copyright
        DESTINATION ${VAULTINE_DOCDIR})

install(FILES resources/completion/vaultine-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vaultine-cli)
install(FILES resources/completion/_vaultine-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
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
# What lintian checks in the package (tests/install/package_check.sh):
# stripped programs, folders 0755 whatever the umask, a long description.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# cpack puts CPACK_PACKAGE_DESCRIPTION_SUMMARY first, as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vaultine encrypts files and folders with a password, decrypts them back
under their own names, wipes files beyond recovery and builds stand-alone
self-decrypting files that restore their contents on any Linux machine.
.
It offers a desktop program (vaultine) with a folder tree and a file list,
and the same work on the command line (vaultine-cli).")

include(CPack)
