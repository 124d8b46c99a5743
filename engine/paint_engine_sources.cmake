# The process-wide paint engine, the GL capability probe, the resource reader,
# the engine texts and the static engine API.
list(APPEND ORV_CORE_SOURCES
  EngineLogging.h
  EngineServices.h EngineServices.cpp
  EnginePaths.h EnginePaths.cpp
  EngineInfo.h
  PendingBrushShader.h
  PaintEngine.h PaintEngine.cpp PaintEngineBrushes.cpp PaintEngineColor.cpp
  GLCapabilities.h GLCapabilities.cpp
  EngineTexts.h EngineTextsTable.h EngineTexts.cpp
  AssertsManager.h AssertsManager.cpp
  BackgroundPaper.h BackgroundPaper.cpp
  api/BackGroundParams.h
  api/OrvEngine.h
  api/OrvSurfaceProfile.h
  OrvEngineSettings.cpp
  OrvEnginePaths.cpp
  OrvEngineDevice.cpp
  OrvEngineHooks.cpp
  OrvEngineViews.cpp api/IOrvBrushManager.h api/OrvColorSpaceManager.h
)
list(APPEND ORV_CORE_LINKS
  orv_engine_platform orv_engine_resources orv_engine_common orv_engine_base orv_engine_records
  PkgConfig::ORV_LCMS2 Qt6::Core Qt6::Gui Qt6::OpenGL
)
