# Writing a draft out as a PSD file: the export records and their GPU
# read-back, the layer and composite sections and the whole file, checked
# with psd-tools and GIMP.
target_sources(paint_test PRIVATE
  psd_export_fixture.h
  psd_layer_test.cpp
  psd_record_bytes_test.cpp
  psd_export_test.cpp
  psd_composite_write_test.cpp
)
target_include_directories(paint_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(paint_test PRIVATE Qt6::Core5Compat)
# A draft through the export slot into a PSD file and back as a new draft.
target_sources(paint_test PRIVATE psd_round_trip_test.cpp)
