# `cmake --install` into a fresh prefix: the files a desktop expects, checked by the
# desktop's own validators, and the installed tool running on an installed example.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
find_program(UPDATE_MIME_DATABASE update-mime-database)
find_program(GROFF groff)
add_test(NAME install_into_prefix
  COMMAND ${CMAKE_COMMAND}
    -DBUILD_DIR=${CMAKE_BINARY_DIR}
    -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-prefix
    -DWITH_APP=$<TARGET_EXISTS:tallowmere>
    -DDESKTOP_FILE_VALIDATE=${DESKTOP_FILE_VALIDATE}
    -DAPPSTREAMCLI=${APPSTREAMCLI}
    -DUPDATE_MIME_DATABASE=${UPDATE_MIME_DATABASE}
    -DGROFF=${GROFF}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/install/check_install.cmake)
set_tests_properties(install_into_prefix PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
