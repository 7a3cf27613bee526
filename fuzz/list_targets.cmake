# Fuzz targets of the account list readers: CSV bytes, and .xlsx workbooks (the zip container and
# each XML part). A small input must never make memory grow: libFuzzer fails the run past the
# limits given here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FUZZ_MINIZIP REQUIRED IMPORTED_TARGET minizip)
station_add_fuzz_target(NAME fuzz_account_csv SOURCES fuzz_account_csv.cpp LIBS transfer
                        CORPUS account_csv RSS_LIMIT_MB 512 MALLOC_LIMIT_MB 64)
station_add_fuzz_target(NAME fuzz_account_xlsx SOURCES fuzz_account_xlsx.cpp
                        LIBS transfer PkgConfig::FUZZ_MINIZIP
                        CORPUS account_xlsx RSS_LIMIT_MB 512 MALLOC_LIMIT_MB 64)
