# orv_add_proto_sources(<target> DIR <folder> [IMPORT_DIRS <dir>...])
# Runs protoc on every .proto file of <folder> and compiles the generated
# classes into <target>. Generated headers are found as "<name>.pb.h".
function(orv_add_proto_sources target)
  cmake_parse_arguments(ARG "" "DIR" "IMPORT_DIRS" ${ARGN})
  get_filename_component(_dir "${ARG_DIR}" ABSOLUTE)
  file(GLOB _protos CONFIGURE_DEPENDS "${_dir}/*.proto")
  if(NOT _protos)
    message(FATAL_ERROR "orv_add_proto_sources: no .proto files in ${_dir}")
  endif()
  set(_out "${CMAKE_CURRENT_BINARY_DIR}/proto_gen/${target}")
  file(MAKE_DIRECTORY "${_out}")
  set(_includes -I "${_dir}")
  foreach(d IN LISTS ARG_IMPORT_DIRS)
    get_filename_component(_d "${d}" ABSOLUTE)
    list(APPEND _includes -I "${_d}")
  endforeach()
  set(_generated "")
  foreach(p IN LISTS _protos)
    get_filename_component(_name "${p}" NAME_WE)
    set(_cc "${_out}/${_name}.pb.cc")
    set(_h "${_out}/${_name}.pb.h")
    add_custom_command(
      OUTPUT "${_cc}" "${_h}"
      COMMAND protobuf::protoc ${_includes} --cpp_out "${_out}" "${p}"
      DEPENDS "${p}" ${_protos} protobuf::protoc
      COMMENT "Generating record classes from ${_name}.proto"
      VERBATIM)
    list(APPEND _generated "${_cc}" "${_h}")
  endforeach()
  target_sources(${target} PRIVATE ${_generated})
  target_include_directories(${target} PUBLIC "${_out}")
  target_link_libraries(${target} PUBLIC protobuf::libprotobuf)
  # Generated code is not ours to warn about.
  set_source_files_properties(${_generated} PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
