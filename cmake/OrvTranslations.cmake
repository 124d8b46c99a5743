# The translation sources in i18n/ compiled with Qt's lrelease into the
# folder the program looks in at start: i18n/ beside the program.
find_program(ORV_LRELEASE lrelease HINTS /usr/lib/qt6/bin NO_CACHE)
if(NOT ORV_LRELEASE)
  message(FATAL_ERROR "lrelease is missing: install Debian's qt6-l10n-tools (scripts/install-deps.sh)")
endif()

file(GLOB ORV_TRANSLATION_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/i18n/orvina_*.ts)
set(ORV_TRANSLATIONS_DIR ${PROJECT_BINARY_DIR}/bin/i18n)
set(_orv_qm_files "")
foreach(_ts IN LISTS ORV_TRANSLATION_SOURCES)
  get_filename_component(_name ${_ts} NAME_WE)
  set(_qm ${ORV_TRANSLATIONS_DIR}/${_name}.qm)
  add_custom_command(OUTPUT ${_qm}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORV_TRANSLATIONS_DIR}
    COMMAND ${ORV_LRELEASE} -silent ${_ts} -qm ${_qm}
    DEPENDS ${_ts}
    COMMENT "lrelease ${_name}"
    VERBATIM)
  list(APPEND _orv_qm_files ${_qm})
endforeach()
add_custom_target(orvina_translations ALL DEPENDS ${_orv_qm_files})
