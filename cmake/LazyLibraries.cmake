# The libraries the program opens at their first use (src/platform/os/LazyLibrary.h): the core
# is compiled against their headers and told their SONAMEs, but not linked with them, so a
# start loads none of them. dpkg-shlibdeps cannot see them, so the package depends on them by
# the lines of their own shlibs files (TAMIRO_LAZY_DEPENDS, used in Package.cmake).
set(TAMIRO_LAZY_DEPENDS "")
function(tamiro_lazy_library stubs key library)
  execute_process(COMMAND ${CMAKE_READELF} -d ${library} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT dynamic MATCHES "Library soname: \\[([^]]+)\\]")
    message(FATAL_ERROR "no SONAME in ${library}")
  endif()
  set(soname ${CMAKE_MATCH_1})
  # Told only to the file of its stubs, so no other file is rebuilt when it changes.
  set_property(SOURCE ${stubs} TARGET_DIRECTORY tamiro_core APPEND PROPERTY COMPILE_DEFINITIONS
    TAMIRO_SONAME_${key}="${soname}")
  # The Debian package that holds the library, and the dependency its shlibs file names.
  get_filename_component(real ${library} REALPATH)
  execute_process(COMMAND dpkg-query -S ${real} OUTPUT_VARIABLE owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT owner MATCHES "^([^ ]+): ")
    message(WARNING "${real} belongs to no Debian package; the package will not depend on it")
    return()
  endif()
  set(package ${CMAKE_MATCH_1})
  execute_process(COMMAND dpkg-query --control-show ${package} shlibs OUTPUT_VARIABLE shlibs ERROR_QUIET)
  string(REGEX REPLACE "^(.*)\\.so\\.(.*)$" "\\1 \\2" key_line "${soname}")
  string(REGEX REPLACE "\\." "\\\\." key_line "${key_line}")
  if(shlibs MATCHES "(^|\n)${key_line} ([^\n]+)")
    set(dependency "${CMAKE_MATCH_2}")
  else()
    string(REGEX REPLACE ":.*" "" dependency "${package}")
  endif()
  if(TAMIRO_LAZY_DEPENDS)
    set(TAMIRO_LAZY_DEPENDS "${TAMIRO_LAZY_DEPENDS}, ${dependency}" PARENT_SCOPE)
  else()
    set(TAMIRO_LAZY_DEPENDS "${dependency}" PARENT_SCOPE)
  endif()
endfunction()

target_include_directories(tamiro_core PUBLIC ${CURL_INCLUDE_DIRS} ${SNDFILE_INCLUDE_DIRS} ${PULSE_INCLUDE_DIRS}
  ${SODIUM_INCLUDE_DIRS})
tamiro_lazy_library(src/platform/os/LazyCurl.cpp CURL "${CURL_LIBRARIES}")
tamiro_lazy_library(src/platform/audio/LazySndfile.cpp SNDFILE "${SNDFILE_LINK_LIBRARIES}")
tamiro_lazy_library(src/platform/audio/LazyPulse.cpp PULSE "${PULSE_LINK_LIBRARIES}")
tamiro_lazy_library(src/platform/os/LazySodium.cpp SODIUM "${SODIUM_LINK_LIBRARIES}")
message(STATUS "Opened at first use: ${TAMIRO_LAZY_DEPENDS}")
