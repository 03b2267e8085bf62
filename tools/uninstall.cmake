# make uninstall: removes the files that the last make install put in place,
# as its manifest lists them, under $DESTDIR as the install had it:
#   DESTDIR=... cmake -DMANIFEST=build/install_manifest.txt -P uninstall.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} is missing: nothing was installed from this build")
endif()
file(STRINGS "${MANIFEST}" files)
foreach(file IN LISTS files)
  set(path "$ENV{DESTDIR}${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      message(FATAL_ERROR "cannot remove ${path}")
    endif()
  endif()
endforeach()
