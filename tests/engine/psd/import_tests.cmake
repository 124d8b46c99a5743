# Reading PSD files: the byte layout and the import into a new draft.
target_link_libraries(paint_test PRIVATE orv_engine_psd ZLIB::ZLIB)
target_include_directories(paint_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(paint_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/psd_test_bytes.h
  ${CMAKE_CURRENT_LIST_DIR}/psd_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/psd_record_read_test.cpp
)
target_sources(paint_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/psd_import_test.cpp)
# The device limits hold only where no larger adapter figures were measured
# earlier in the process: a process of their own.
orv_add_test_run(paint_test psd_device_limits FILTER "PsdImportDeviceLimitTest.*")
