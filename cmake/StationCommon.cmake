# Settings every target of the station shares: language level, warnings, explicit byte/text
# conversions and the sanitizer build.
# CI sets CI=true; there every warning fails the build.
set(station_werror_default OFF)
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
  set(station_werror_default ON)
endif()
option(STATION_WERROR "Treat warnings as errors" ${station_werror_default})
option(STATION_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_library(station_common INTERFACE)
target_compile_features(station_common INTERFACE cxx_std_20)
target_compile_options(station_common INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
target_compile_definitions(station_common INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_NO_KEYWORDS)
if(STATION_WERROR)
  target_compile_options(station_common INTERFACE -Werror)
endif()
if(STATION_SANITIZE)
  set(station_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  target_compile_options(station_common INTERFACE ${station_sanitize_flags})
  target_link_options(station_common INTERFACE ${station_sanitize_flags})
endif()

# The fuzz build (scripts/fuzz, clang only) instruments every library for coverage; the fuzz
# targets themselves link libFuzzer.
option(STATION_FUZZ "Build the fuzz targets with libFuzzer (clang)" OFF)
if(STATION_FUZZ)
  target_compile_options(station_common INTERFACE -fsanitize=fuzzer-no-link)
  target_link_options(station_common INTERFACE -fsanitize=fuzzer-no-link)
endif()
