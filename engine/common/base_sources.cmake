# Files of orv_engine_base: maths, geometry records and helpers, constants,
# display units, the random generator, the block pool, the singleton base,
# the export macros and the input event base.
set(ORV_BASE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Math.h
  ${CMAKE_CURRENT_LIST_DIR}/Math.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvGeometry.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeometryHelpers.h
  ${CMAKE_CURRENT_LIST_DIR}/GeometryHelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvConstants.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvConstants.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvBrushKeys.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvBrushKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplayUnits.h
  ${CMAKE_CURRENT_LIST_DIR}/DisplayUnits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvRandom.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvRandom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvMemBlocks.h
  ${CMAKE_CURRENT_LIST_DIR}/OrvMemBlocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Single.h
  ${CMAKE_CURRENT_LIST_DIR}/../api/OrvEngineGlobal.h
  ${CMAKE_CURRENT_LIST_DIR}/../api/OrvEvent.h
  ${CMAKE_CURRENT_LIST_DIR}/../api/OrvEvent.cpp
)
