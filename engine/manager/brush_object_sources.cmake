# Brush objects: the wrapper, its keyed parameters, assist and stroke brushes;
# usage scores and the start-up preload; the brush file container.
set(ORV_BRUSH_OBJECT_SOURCES
  ${ORV_ENGINE_DIR}/api/IOrvBrush.h
  BrushWraper.h BrushWraper.cpp BrushWraperParams.cpp BrushWraperAssist.cpp
  BrushWraperPaths.cpp BrushRules.h BrushRules.cpp BrushUpgradeSpace.h BrushUpgradeSpace.cpp
  BrushPreloadManager.h BrushPreloadManager.cpp BrushPreload.cpp BrushPreloadLinks.cpp
  BrushShareHelper.h BrushShareHelper.cpp BrushShareHelperAbr.cpp
)
# The keyed access, tool slots, size rules and upgrade steps of the records;
# the preload's texture upload and brush program builds.
cmake_language(DEFER CALL target_link_libraries orv_engine_brush PRIVATE orv_engine_document
  orv_engine_canvas orv_engine_shader)
