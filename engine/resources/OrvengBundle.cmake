# orv_add_orveng_bundle(<target> <name> SOURCE_DIR <dir> [FOLDERS <top folder>...]
#                       [STAGED <file>...] [RESULT <var>])
# Compiles the files of the given top folders of <dir> into the resource
# bundle <name> of <target> under ":/orveng/". Files of the enciphered folders
# are enciphered with the engine's resource pass phrase on the way; the rest
# go in as they are. STAGED files were already produced under the bundle's
# staging folder (${CMAKE_CURRENT_BINARY_DIR}/<name>) by other commands.
# RESULT is set to TRUE when the bundle holds any file.

function(orv_add_orveng_bundle target name)
  cmake_parse_arguments(ARG "" "SOURCE_DIR;RESULT" "FOLDERS;STAGED" ${ARGN})
  # The folders the resource reader deciphers.
  set(enciphered shaders brushpkgs tex paper)
  set(stage "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  set(outputs ${ARG_STAGED})
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE files RELATIVE "${ARG_SOURCE_DIR}" CONFIGURE_DEPENDS "${ARG_SOURCE_DIR}/${folder}/*")
    foreach(rel IN LISTS files)
      set(src "${ARG_SOURCE_DIR}/${rel}")
      set(out "${stage}/${rel}")
      get_filename_component(out_dir "${out}" DIRECTORY)
      if(folder IN_LIST enciphered)
        add_custom_command(OUTPUT "${out}"
          COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
          COMMAND orv_encipher_resource "${src}" "${out}"
          DEPENDS orv_encipher_resource "${src}"
          COMMENT "Enciphering resource ${rel}" VERBATIM)
      else()
        add_custom_command(OUTPUT "${out}"
          COMMAND ${CMAKE_COMMAND} -E copy "${src}" "${out}"
          DEPENDS "${src}" VERBATIM)
      endif()
      list(APPEND outputs "${out}")
    endforeach()
  endforeach()
  if(outputs)
    qt_add_resources(${target} ${name} PREFIX "/orveng" BASE "${stage}" FILES ${outputs}
      OPTIONS --no-compress)
  endif()
  if(ARG_RESULT)
    if(outputs)
      set(${ARG_RESULT} TRUE PARENT_SCOPE)
    else()
      set(${ARG_RESULT} FALSE PARENT_SCOPE)
    endif()
  endif()
endfunction()
