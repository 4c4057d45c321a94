# Installs into PREFIX, then checks the installed files and runs the
# installed vaultine-cli --version.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(expected
  bin/vaultine-cli
  share/applications/io.github.vaultine.Vaultine.desktop
  share/mime/packages/vaultine.xml
  share/vaultine/htmlhelp/index.html
  share/vaultine/assistant/index.htm
  share/metainfo/io.github.vaultine.Vaultine.metainfo.xml
  share/man/man1/vaultine.1.gz
  share/man/man1/vaultine-cli.1.gz
  share/bash-completion/completions/vaultine-cli
  share/zsh/vendor-completions/_vaultine-cli
  share/doc/vaultine/copyright)
if(EXISTS "${BUILD_DIR}/src/gui/vaultine")
  list(APPEND expected bin/vaultine share/icons/hicolor/48x48/apps/vaultine.png
                       share/icons/hicolor/256x256/apps/vaultine.png)
endif()
foreach(f IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/bin/vaultine-cli" --version
                RESULT_VARIABLE result OUTPUT_VARIABLE out)
if(NOT result EQUAL 0 OR NOT out MATCHES "^vaultine-cli [0-9]")
  message(FATAL_ERROR "installed vaultine-cli --version gave ${result}: ${out}")
endif()
message(STATUS "installed and started: ${out}")
