# Every library the project builds on; scripts/deps installs the Debian packages that hold them.

find_package(PkgConfig REQUIRED)
find_package(Cups 2.2 REQUIRED)                    # libcups2-dev
find_package(ICU 70 REQUIRED COMPONENTS uc i18n)   # libicu-dev
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)          # nettle-dev
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)     # libplist-dev
find_package(CLI11 2.1 REQUIRED CONFIG)            # libcli11-dev
find_package(nlohmann_json 3.10 REQUIRED)          # nlohmann-json3-dev
if(VEZEL4_BUILD_TESTS)
  find_package(GTest REQUIRED)                     # googletest
  include(GoogleTest)

  # The names of parameterised cases (tests/support/test_support/case_name.h).
  add_library(vezel4_test_support INTERFACE)
  target_include_directories(vezel4_test_support INTERFACE ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(vezel4_test_support INTERFACE GTest::gtest)

  # vezel4_discover_tests(<target>): the target's GoogleTest cases as ctest tests, each named
  # exactly as GoogleTest names it (a parameterised case by its name generator's name; without
  # NO_PRETTY_VALUES ctest would add the printed parameter to it).
  function(vezel4_discover_tests target)
    target_link_libraries(${target} PRIVATE vezel4_test_support)
    gtest_discover_tests(${target} NO_PRETTY_VALUES ${ARGN})
  endfunction()
endif()

# Where CUPS looks for filters and drivers on this machine.
find_program(CUPS_CONFIG_EXECUTABLE cups-config REQUIRED)
execute_process(COMMAND ${CUPS_CONFIG_EXECUTABLE} --serverbin
  OUTPUT_VARIABLE VEZEL4_CUPS_SERVERBIN OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CUPS_CONFIG_EXECUTABLE} --datadir
  OUTPUT_VARIABLE VEZEL4_CUPS_DATADIR OUTPUT_STRIP_TRAILING_WHITESPACE)
set(VEZEL4_CUPS_FILTER_DIR "${VEZEL4_CUPS_SERVERBIN}/filter" CACHE PATH
  "Folder where the CUPS filter is installed")
set(VEZEL4_CUPS_MODEL_DIR "${VEZEL4_CUPS_DATADIR}/model" CACHE PATH
  "Folder where the product PPD is installed for lpadmin -m")
