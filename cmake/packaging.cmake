# The Debian package: cmake --build build --target package, or ./package.sh.
# Its dependencies are what dpkg-shlibdeps finds the executable linked with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME catalogue)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The catalogue developers")
set(CPACK_PACKAGE_CONTACT "The catalogue developers <catalogue@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "product catalogue on a 640 x 480, 16-colour screen")
set(CPACK_PACKAGE_DESCRIPTION
  "A small keyboard-driven program that keeps a table of up to 35 products
(number, name, shelf life, warranty, producer, temperature) on a 640 x 480,
16-colour screen in a window. Single keys add, delete and sort the entries
and save the table to the text file data.dat. It also runs without a window
on keys from a file and writes its screen as a PNG.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")
include(CPack)

# Stripped as Debian strips its packages' programs and libraries: CMake's strip
# leaves the compilers' .comment and .note sections, which lintian reports.
# On each ELF file installed by the rules before this one: the top-level file
# includes this after the folders that install anything.
install(CODE "set(catalogue_strip \"${CMAKE_STRIP}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      set(file "$ENV{DESTDIR}${installed}")
      file(READ "${file}" magic LIMIT 4 HEX)
      if(magic STREQUAL "7f454c46" AND NOT IS_SYMLINK "${file}")
        execute_process(COMMAND "${catalogue_strip}" --remove-section=.comment --remove-section=.note "${file}"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  endif()
]])
