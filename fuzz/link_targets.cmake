# Fuzz targets of the link program: the frame gatherer, the handlers of decrypted messages, the
# send-file reader with its trailer parser, and the import of result files.

# The test station folder, the cipher fixture and the recording link window, built here so the
# targets have them in a fuzzing build as well, where the tests are not configured.
add_library(link_fuzz_support STATIC
  ${PROJECT_SOURCE_DIR}/tests/support/temp_station.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/cipher_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/link/support/recording_link_ui.cpp
)
target_include_directories(link_fuzz_support PUBLIC
  ${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_SOURCE_DIR}/tests/link/support)
target_link_libraries(link_fuzz_support PUBLIC station_common station link vanhost_cipher)
target_compile_definitions(link_fuzz_support PUBLIC
  STATION_SOURCE_DIR="${PROJECT_SOURCE_DIR}" STATION_BUILD_DIR="${STATION_OUTPUT_DIR}")
add_dependencies(link_fuzz_support VRRsaSeed)

station_add_fuzz_target(NAME fuzz_frame_gatherer SOURCES fuzz_frame_gatherer.cpp LIBS link
                        CORPUS frame_gatherer)
station_add_fuzz_target(NAME fuzz_send_file SOURCES fuzz_send_file.cpp LIBS link CORPUS send_file)
station_add_fuzz_target(NAME fuzz_result_import SOURCES fuzz_result_import.cpp
                        LIBS link_fuzz_support CORPUS result_import)
# The messages target's station gets a stand-in cipher library that hands texts through.
add_library(link_fuzz_plain_cipher MODULE plain_cipher.cpp)
target_include_directories(link_fuzz_plain_cipher PRIVATE ${PROJECT_SOURCE_DIR}/cipher)
target_link_libraries(link_fuzz_plain_cipher PRIVATE station_common)
set_target_properties(link_fuzz_plain_cipher PROPERTIES AUTOMOC OFF CXX_VISIBILITY_PRESET hidden
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
find_package(SQLite3 REQUIRED)
station_add_fuzz_target(NAME fuzz_link_messages SOURCES fuzz_link_messages.cpp station_files.cpp
                        LIBS link_fuzz_support SQLite::SQLite3 ${CMAKE_DL_LIBS}
                        CORPUS link_messages)
target_compile_definitions(fuzz_link_messages PRIVATE
  FUZZ_PLAIN_CIPHER="$<TARGET_FILE:link_fuzz_plain_cipher>")
add_dependencies(fuzz_link_messages link_fuzz_plain_cipher)
