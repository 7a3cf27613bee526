# The holiday calendar and old data deletion windows with their table routines.
add_library(shell_data_windows STATIC
  DataDeleteSrc.cpp DataDeleteSrc.h
  HolySrc.cpp HolySrc.h
  holiday_table.cpp holiday_table.h
  old_data_deletion.cpp old_data_deletion.h
)
target_include_directories(shell_data_windows PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(shell_data_windows PUBLIC station_common station Qt6::Widgets)
