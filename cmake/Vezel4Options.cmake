# Build settings shared by every target of the project.

option(VEZEL4_WERROR "Treat compiler warnings as errors" OFF)
option(VEZEL4_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VEZEL4_BUILD_TESTS "Build the tests" ON)
option(VEZEL4_BUILD_FUZZERS "Build the libFuzzer targets (needs clang)" OFF)

# Settings that the installed product carries. They replace values that would otherwise be
# built into the code; the defaults are the product's built-in values.
set(VEZEL4_PUBLIC_USER_PASSWORD "Tarvel" CACHE STRING
  "Password the filter sends for the public user of user authentication")
set(VEZEL4_KEY_TABLE_FILE "" CACHE FILEPATH
  "Provisioning file with the password cipher's key table and nibble order, read at run time (empty: the built-in table; the environment variable VEZEL4_KEY_TABLE overrides it)")

# The project's own warnings, applied per target with vezel4_warnings(<target>).
add_library(vezel4_warnings INTERFACE)
target_compile_options(vezel4_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  -Wnon-virtual-dtor -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
  -Wformat=2 -Wundef -Wcast-qual)
if(VEZEL4_WERROR)
  target_compile_options(vezel4_warnings INTERFACE -Werror)
endif()

if(VEZEL4_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VEZEL4_BUILD_FUZZERS)
  # Coverage for every library the fuzz targets drive; the targets add -fsanitize=fuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(vezel4_warnings target)
  target_link_libraries(${target} PRIVATE vezel4_warnings)
endfunction()
