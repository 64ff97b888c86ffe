# Tests of what ships beside the executable.
# The icons and the README's picture against the program's screen.
add_executable(pictures_tests pictures_test.cpp)
target_link_libraries(pictures_tests PRIVATE test_support GTest::gtest_main)
gtest_discover_tests(pictures_tests DISCOVERY_TIMEOUT 30)
string(REPLACE ";" "," icon_size_list "${CATALOGUE_ICON_SIZES}")
target_compile_definitions(pictures_tests PRIVATE
  CATALOGUE_ICON_DIR="${PROJECT_BINARY_DIR}/docs/icons" CATALOGUE_ICON_SIZES=${icon_size_list})
add_dependencies(pictures_tests docs)

# The manual page, the desktop entry, the README and the Debian package.
set(docs_test ${CMAKE_CURRENT_SOURCE_DIR}/docs_test.sh)
add_test(NAME docs.manual_page
  COMMAND ${docs_test} manual $<TARGET_FILE:catalogue> ${PROJECT_BINARY_DIR}/docs/catalogue.1)
add_test(NAME docs.agree_with_help
  COMMAND ${docs_test} agree $<TARGET_FILE:catalogue> ${PROJECT_BINARY_DIR}/docs/catalogue.1
          ${PROJECT_SOURCE_DIR}/README.md)
add_test(NAME docs.desktop_entry COMMAND ${docs_test} desktop ${PROJECT_SOURCE_DIR}/docs/catalogue.desktop)
set_tests_properties(docs.manual_page docs.desktop_entry PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME package.deb
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})
