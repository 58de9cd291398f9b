# Installation and the Debian package (`make package`).
#
# An installed copy keeps its data in <prefix>/share/kelvarium, found from the
# executable's own location, so the installation can be moved. Everything a
# desktop expects of a program is installed beside it: the menu entry, icons,
# AppStream metadata, manual pages and the copyright file.
#
# Included last from CMakeLists.txt, so that every program target exists here.

set(KELVARIUM_VERSION ${PROJECT_VERSION})
# Installing and packaging take what `make build` made (kelvarium_programs
# below) instead of building every target, the tests included, first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(KELVARIUM_APP_ID org.kelvarium.Kelvarium)
set(KELVARIUM_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

# Debian policy: directories 0755, files 0644, programs 0755, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(KELVARIUM_FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(KELVARIUM_PROGRAMS kelvarium)
if(TARGET kelvarium-lab)
  list(APPEND KELVARIUM_PROGRAMS kelvarium-lab)
endif()

# Hardened executables for distribution: read-only relocations bound at start.
foreach(program ${KELVARIUM_PROGRAMS})
  target_link_options(${program} PRIVATE -Wl,-z,relro -Wl,-z,now)
endforeach()

install(TARGETS ${KELVARIUM_PROGRAMS} RUNTIME DESTINATION bin)
install(DIRECTORY resources/ DESTINATION share/kelvarium
        FILE_PERMISSIONS ${KELVARIUM_FILE_PERMISSIONS})

install(FILES ${KELVARIUM_PACKAGING}/${KELVARIUM_APP_ID}.desktop DESTINATION share/applications
        PERMISSIONS ${KELVARIUM_FILE_PERMISSIONS})
install(FILES ${KELVARIUM_PACKAGING}/${KELVARIUM_APP_ID}.metainfo.xml DESTINATION share/metainfo
        PERMISSIONS ${KELVARIUM_FILE_PERMISSIONS})
foreach(size 48 128 256)
  install(FILES ${KELVARIUM_PACKAGING}/icons/kelvarium-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME kelvarium.png
          PERMISSIONS ${KELVARIUM_FILE_PERMISSIONS})
endforeach()
install(FILES ${KELVARIUM_PACKAGING}/icons/kelvarium.svg
        DESTINATION share/icons/hicolor/scalable/apps PERMISSIONS ${KELVARIUM_FILE_PERMISSIONS})
install(FILES ${KELVARIUM_PACKAGING}/copyright DESTINATION share/doc/kelvarium
        PERMISSIONS ${KELVARIUM_FILE_PERMISSIONS})

# Manual pages and the changelog are installed compressed, as Debian keeps them
# (gzip -n: no name or time stamp, so the same text gives the same bytes).
find_program(GZIP_PROGRAM gzip REQUIRED)
file(GLOB KELVARIUM_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.1)
set(KELVARIUM_COMPRESSED_DOCS)
foreach(page ${KELVARIUM_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  set(out ${CMAKE_BINARY_DIR}/packaging/man/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/man
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${page} > ${out}
    DEPENDS ${page} VERBATIM)
  list(APPEND KELVARIUM_COMPRESSED_DOCS ${out})
  install(FILES ${out} DESTINATION share/man/man1 PERMISSIONS ${KELVARIUM_FILE_PERMISSIONS})
endforeach()
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${KELVARIUM_PACKAGING}/changelog > ${changelog_gz}
  DEPENDS ${KELVARIUM_PACKAGING}/changelog VERBATIM)
list(APPEND KELVARIUM_COMPRESSED_DOCS ${changelog_gz})
install(FILES ${changelog_gz} DESTINATION share/doc/kelvarium
        PERMISSIONS ${KELVARIUM_FILE_PERMISSIONS})
add_custom_target(kelvarium_docs ALL DEPENDS ${KELVARIUM_COMPRESSED_DOCS})

# Everything the package holds, without the tests: `make build` and `make package`.
add_custom_target(kelvarium_programs DEPENDS ${KELVARIUM_PROGRAMS} kelvarium_docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvarium)
set(CPACK_PACKAGE_VERSION ${KELVARIUM_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Kelvarium developers <kelvarium@packages.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive lesson on heat conduction in a gas")
# The summary above is the first line; CPack indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kelvarium shows a two-dimensional gas of hard disks between a hot and a cold
wall. Students change the wall temperatures, the number of particles, the
speed and the particle size, follow tagged particles, and read the heat that
crosses the middle of the box on a live graph. The program also holds the
theory as paged documents, a tutorial and a guided first-run tour, in
English and Russian.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fonts are looked up by family at run time, not linked, so dpkg-shlibdeps
# cannot see them: Roboto is the face of the interface, DejaVu and Liberation
# the ones found for "sans-serif" and Arial. The lab draws its figures with
# PLplot's Cairo devices, a plugin that libplplot only suggests.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-roboto-unhinted, fonts-dejavu-core, fonts-liberation2, plplot-driver-cairo")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

# The package test builds the package itself, so it always checks the
# current build.
add_test(NAME package
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
          ${KELVARIUM_PROGRAMS})
