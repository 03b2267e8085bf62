# Writes the header that holds the version vrt prints, run at every build:
#   cmake -DSOURCE_DIR=... -DVERSION=... -DOUTPUT=.../Version.h -P version.cmake
# The version is the project's; where the sources are a git checkout, their
# description (git describe --tags --always --dirty) follows in brackets. A
# release tarball has no .git, and then the project's version stands alone;
# so it does when git is missing or fails. The header is rewritten only when
# its text changes, so that an unchanged version rebuilds nothing.

cmake_minimum_required(VERSION 3.20)

set(text "${VERSION}")
if(EXISTS "${SOURCE_DIR}/.git")
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" describe --tags --always --dirty
                    OUTPUT_VARIABLE description OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND description MATCHES "^[-A-Za-z0-9._+~]+$")
      set(text "${VERSION} (${description})")
    endif()
  endif()
endif()

set(header "#pragma once\n#define VRT_VERSION \"${text}\"\n")
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${header}")
