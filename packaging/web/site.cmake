# The browser build (`make web`): BUILD/site/ holds the page (index.html), the program
# (kelvarium.js, kelvarium.wasm), its packed data (kelvarium.data: the configuration, the
# language files, the images, the theory documents and the fonts) and the licences of the
# fonts and of the libraries built into the program. Any static web server serves the folder.
#
# Included last from CMakeLists.txt, so that every program target exists here.

include(cmake/bundled-fonts.cmake)
add_custom_target(kelvarium_fonts
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KELVARIUM_FONT_FILES} ${CMAKE_BINARY_DIR}/fonts
  COMMENT "Copying the bundled fonts for the data file")
add_dependencies(kelvarium kelvarium_fonts)

set(KELVARIUM_WEB_PAGE ${CMAKE_SOURCE_DIR}/packaging/web)
file(GLOB_RECURSE KELVARIUM_WEB_DATA CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
# The data file is written when the program is linked, so a changed resource relinks it.
set_property(TARGET kelvarium APPEND PROPERTY LINK_DEPENDS ${KELVARIUM_WEB_PAGE}/page.js
             ${KELVARIUM_WEB_DATA} ${KELVARIUM_FONT_FILES})
target_link_options(kelvarium PRIVATE
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js -sINITIAL_MEMORY=128MB
  -sEXPORTED_RUNTIME_METHODS=FS
  "SHELL:--pre-js ${KELVARIUM_WEB_PAGE}/page.js"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/resources@/resources"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/fonts@/fonts")

set(KELVARIUM_SITE ${CMAKE_BINARY_DIR}/site)
set(KELVARIUM_SITE_COMMANDS
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KELVARIUM_SITE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVARIUM_SITE}/licences
  COMMAND ${CMAKE_COMMAND} -E copy ${KELVARIUM_WEB_PAGE}/index.html
          ${CMAKE_BINARY_DIR}/kelvarium.js ${CMAKE_BINARY_DIR}/kelvarium.wasm
          ${CMAKE_BINARY_DIR}/kelvarium.data ${KELVARIUM_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/copyright
          ${KELVARIUM_SITE}/licences/kelvarium.txt)
foreach(entry ${KELVARIUM_FONT_LICENCES})
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 package)
  list(GET entry 1 name)
  list(APPEND KELVARIUM_SITE_COMMANDS COMMAND ${CMAKE_COMMAND} -E copy
       /usr/share/doc/${package}/copyright ${KELVARIUM_SITE}/licences/font-${name}.txt)
endforeach()
# The copyright files of the libraries, from their source packages.
if(EXISTS ${KELVARIUM_WEB_PREFIX}/share/licences)
  list(APPEND KELVARIUM_SITE_COMMANDS COMMAND ${CMAKE_COMMAND} -E copy_directory
       ${KELVARIUM_WEB_PREFIX}/share/licences ${KELVARIUM_SITE}/licences)
endif()
add_custom_target(kelvarium_programs ${KELVARIUM_SITE_COMMANDS}
  DEPENDS kelvarium ${KELVARIUM_WEB_PAGE}/index.html
  COMMENT "Writing the page into ${KELVARIUM_SITE}")
