# Installs the build into PREFIX and checks what a desktop and a user find there.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

set(id org.brackenlore.Tallowmere)
set(expected
  bin/tallowmere
  bin/tallowmere-cli
  libexec/tallowmere/tallowmere-cli-plot
  share/tallowmere/locale/de/LC_MESSAGES/default.mo
  share/tallowmere/locale/de/LC_MESSAGES/runtime.mo
  share/tallowmere/help/fq-help-e.html
  share/tallowmere/help/fq-help-d.html
  share/tallowmere/help/images/bode.png
  share/tallowmere/help/images/poles.png
  share/tallowmere/help/images/poles-de.png
  share/tallowmere/help/images/window.png
  share/tallowmere/help/images/window-de.png
  share/tallowmere/examples/rc-lowpass.nwd
  share/tallowmere/examples/mfb-bandpass.cir
  share/tallowmere/examples/mfb-bandpass.nwd
  share/icons/hicolor/scalable/apps/${id}.svg
  share/icons/hicolor/48x48/apps/${id}.png
  share/icons/hicolor/256x256/apps/${id}.png
  share/applications/${id}.desktop
  share/mime/packages/${id}.xml
  share/metainfo/${id}.metainfo.xml
  share/man/man1/tallowmere-cli.1
  share/man/man1/tallowmere.1
  share/doc/tallowmere/LICENSE)
if(WITH_APP)
  list(APPEND expected bin/tallowmere)
endif()
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# Only what a user runs is on the PATH.
if(EXISTS ${PREFIX}/bin/tallowmere-cli-plot)
  message(FATAL_ERROR "the drawing helper is installed into bin/")
endif()

# Every image a help document shows is installed with it.
foreach(doc fq-help-e fq-help-d)
  file(READ ${PREFIX}/share/tallowmere/help/${doc}.html html)
  string(REGEX MATCHALL "src=\"[^\"]+\"" sources "${html}")
  foreach(src ${sources})
    string(REGEX REPLACE "src=\"([^\"]+)\"" "\\1" src "${src}")
    if(NOT EXISTS ${PREFIX}/share/tallowmere/help/${src})
      message(FATAL_ERROR "${doc}.html shows a missing picture: ${src}")
    endif()
  endforeach()
endforeach()

function(check name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name} failed:\n${out}\n${err}")
  endif()
  set(check_output "${out}${err}" PARENT_SCOPE)
endfunction()

if(DESKTOP_FILE_VALIDATE)
  check(desktop-file-validate ${DESKTOP_FILE_VALIDATE} ${PREFIX}/share/applications/${id}.desktop)
  if(check_output MATCHES "error|warning|hint")
    message(FATAL_ERROR "desktop-file-validate: ${check_output}")
  endif()
else()
  message(WARNING "desktop-file-validate not found; the menu entry is not validated")
endif()
if(APPSTREAMCLI)
  check(appstreamcli ${APPSTREAMCLI} validate --no-net ${PREFIX}/share/metainfo/${id}.metainfo.xml)
else()
  message(WARNING "appstreamcli not found; the metadata is not validated")
endif()

# The menu entry opens the circuit files' type, and the type database knows *.nwd.
file(STRINGS ${PREFIX}/share/applications/${id}.desktop mime_line REGEX "^MimeType=")
file(READ ${PREFIX}/share/mime/packages/${id}.xml mime_xml)
string(REGEX MATCH "type=\"([^\"]+)\"" _ "${mime_xml}")
set(circuit_type ${CMAKE_MATCH_1})
string(FIND "${mime_line}" "MimeType=${circuit_type}" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "the menu entry's ${mime_line} is not the circuit type ${circuit_type}")
endif()
if(UPDATE_MIME_DATABASE)
  check(update-mime-database ${UPDATE_MIME_DATABASE} ${PREFIX}/share/mime)
  file(READ ${PREFIX}/share/mime/globs2 globs)
  if(NOT globs MATCHES "application/x-tallowmere-circuit:\\*\\.nwd")
    message(FATAL_ERROR "the type database does not know *.nwd:\n${globs}")
  endif()
endif()

if(GROFF)
  foreach(page tallowmere tallowmere-cli)
    check(groff ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
          ${GROFF} -man -Tutf8 -ww -z ${PREFIX}/share/man/man1/${page}.1)
    if(NOT check_output STREQUAL "")
      message(FATAL_ERROR "man page ${page}.1: ${check_output}")
    endif()
  endforeach()
endif()

# The installed tool finds its catalogs and computes an installed example.
check(version ${PREFIX}/bin/tallowmere-cli --version)
if(NOT check_output MATCHES "^tallowmere-cli [0-9]+\\.[0-9]+\\.[0-9]+\nCopyright")
  message(FATAL_ERROR "unexpected --version: ${check_output}")
endif()
check(plot ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
      ${PREFIX}/bin/tallowmere-cli plot ${PREFIX}/share/tallowmere/examples/rc-lowpass.nwd
      -o ${PREFIX}/rc-lowpass.svg)
if(NOT EXISTS ${PREFIX}/rc-lowpass.svg)
  message(FATAL_ERROR "the installed tool wrote no picture")
endif()
check(import ${PREFIX}/bin/tallowmere-cli import
      ${PREFIX}/share/tallowmere/examples/mfb-bandpass.cir -o ${PREFIX}/mfb-bandpass.nwd)
if(NOT EXISTS ${PREFIX}/mfb-bandpass.nwd)
  message(FATAL_ERROR "the installed tool imported no netlist")
endif()
execute_process(COMMAND ${PREFIX}/bin/tallowmere-cli csv --lang=de ${PREFIX}/missing.nwd
                OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT err MATCHES "nicht gefunden")
  message(FATAL_ERROR "the installed tool speaks no German: ${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
