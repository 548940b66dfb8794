# Debian's build flags for every program of the build: the stack protector, _FORTIFY_SOURCE,
# full RELRO with immediate binding (Debian's compiler makes every program position-
# independent already). They are set once for the whole configure, so every program (the one
# the package ships, any helper beside it, the tests that run them) is built as a Debian
# package is. The build type keeps choosing the optimisation and debug level.
option(TAMIRO_DEBIAN_BUILD_FLAGS "Compile and link with the flags of dpkg-buildflags (hardening=+all)" ON)

# The sanitizer build has its own instrumentation; _FORTIFY_SOURCE there only hides reports.
if(TAMIRO_DEBIAN_BUILD_FLAGS AND NOT TAMIRO_SANITIZE)
  find_program(TAMIRO_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT TAMIRO_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags (package dpkg-dev) is missing; "
                        "install it or configure with -DTAMIRO_DEBIAN_BUILD_FLAGS=OFF")
  endif()
  # Asked from the source folder, so the debug information names files relative to it.
  function(tamiro_debian_flags name out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${TAMIRO_DPKG_BUILDFLAGS} --get ${name}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${name} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # -O2 and -g are the build type's to choose.
    list(REMOVE_ITEM flags -O2 -g)
    # Without optimisation _FORTIFY_SOURCE does nothing but warn in every file.
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
      list(FILTER flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
    endif()
    list(JOIN flags " " flags)
    set(${out} "${flags}" PARENT_SCOPE)
  endfunction()

  tamiro_debian_flags(CPPFLAGS cppflags)
  tamiro_debian_flags(CFLAGS cflags)
  tamiro_debian_flags(CXXFLAGS cxxflags)
  tamiro_debian_flags(LDFLAGS ldflags)
  # hardening-check asks for two more that Debian 12's dpkg-buildflags leaves out and later
  # releases add: probes that keep a large stack frame from jumping over the guard page, and
  # on x86-64 control-flow protection (an endbr64 at every indirect-branch target, code that
  # keeps to call and return). Only glibc's three start files come without the note that says
  # so (Debian 12 builds them without it), so the linker is told to write it: everything of
  # ours is compiled for it.
  string(APPEND cflags " -fstack-clash-protection")
  string(APPEND cxxflags " -fstack-clash-protection")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    string(APPEND cflags " -fcf-protection")
    string(APPEND cxxflags " -fcf-protection")
    string(APPEND ldflags " -Wl,-z,ibt -Wl,-z,shstk")
  endif()
  string(APPEND CMAKE_C_FLAGS " ${cppflags} ${cflags}")
  string(APPEND CMAKE_CXX_FLAGS " ${cppflags} ${cxxflags}")
  foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${ldflags}")
  endforeach()
  message(STATUS "Debian build flags: ${cppflags} ${cxxflags} | ${ldflags}")
endif()
