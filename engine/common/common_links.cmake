target_link_libraries(orv_engine_common
  PUBLIC orv_engine_base orv_engine_platform protobuf::libprotobuf Qt6::Gui
  PRIVATE QuaZip::QuaZip Qt6::Svg)
# Layer pixel files and the PDATA history.
target_link_libraries(orv_engine_common
  PUBLIC orv_engine_records
  PRIVATE orv_engine_document PkgConfig::ORV_ZSTD PkgConfig::ORV_LZ4)

