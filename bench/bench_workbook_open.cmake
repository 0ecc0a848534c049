quillo_bench(workbook_open quillo_app dep::fmt)
# Not a benchmark: the fresh process per workbook that bench_workbook_open runs.
add_executable(workbook_open_driver ${CMAKE_CURRENT_SOURCE_DIR}/workbook_open_driver.cpp)
target_link_libraries(workbook_open_driver PRIVATE quillo_app dep::fmt dep::xlsxwriter dep::zip
                      benchmark::benchmark zarn_heap)
