# The test sources that a platform cannot build are named in a list beside its scripts
# ("file <path> -- <reason>"); they are left out of its test program. Every other test is
# built, and the list's "test" lines are skipped by name when the suite runs.
function(kelvarium_skip_test_sources sources_var list)
  set(sources ${${sources_var}})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} lines REGEX "^file ")
  foreach(line ${lines})
    string(REGEX REPLACE "^file +([^ ]+) .*" "\\1" file "${line}")
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${file})
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${file})
      list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${file}/")
    endif()
  endforeach()
  set(${sources_var} ${sources} PARENT_SCOPE)
endfunction()
