# The Windows installation (`make windows`): one folder holding both programs, the resources,
# the fonts the program prefers with their licences, and the licences of the libraries built
# into the programs. tools/windows/build.sh installs it into a staging folder and packs that
# as the portable zip and the NSIS installer (packaging/windows/kelvarium.nsi).
#
# Included last from CMakeLists.txt, so that every program target exists here.

set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(KELVARIUM_PROGRAMS kelvarium kelvarium-lab)

# A window only: no console opens beside the program. The lab stays a console program.
target_link_options(kelvarium PRIVATE -mwindows)

install(TARGETS ${KELVARIUM_PROGRAMS} RUNTIME DESTINATION .)
install(DIRECTORY resources/ DESTINATION resources)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION . RENAME COPYRIGHT.txt)

include(cmake/bundled-fonts.cmake)
install(FILES ${KELVARIUM_FONT_FILES} DESTINATION fonts)
foreach(entry ${KELVARIUM_FONT_LICENCES})
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 package)
  list(GET entry 1 name)
  install(FILES /usr/share/doc/${package}/copyright DESTINATION fonts RENAME LICENSE-${name}.txt)
endforeach()

# The tests and the program run from the build folder find the same fonts beside them.
add_custom_target(kelvarium_fonts ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KELVARIUM_FONT_FILES} ${CMAKE_BINARY_DIR}/fonts
  COMMENT "Copying the bundled fonts next to the executables")
add_dependencies(kelvarium kelvarium_fonts)

# The copyright files of the libraries linked into the programs, from their source packages.
if(EXISTS ${KELVARIUM_WINDOWS_PREFIX}/share/licences)
  install(DIRECTORY ${KELVARIUM_WINDOWS_PREFIX}/share/licences/ DESTINATION licences)
endif()

add_custom_target(kelvarium_programs DEPENDS ${KELVARIUM_PROGRAMS} kelvarium_fonts)
