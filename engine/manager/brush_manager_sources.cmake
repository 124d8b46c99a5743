# The brush manager and its packages: start-up, selection, queries, changes.
set(ORV_BRUSH_MANAGER_SOURCES
  BrushManager.h BrushManager.cpp BrushManagerStartup.cpp BrushManagerSelection.cpp
  BrushManagerQueries.cpp BrushManagerSaves.cpp BrushManagerCreate.cpp BrushManagerShare.cpp
  BrushPackageEntity.h BrushPackageEntity.cpp
  BrushWraperChanges.cpp BrushLibraryService.h BrushLibraryService.cpp
  ${ORV_ENGINE_DIR}/api/IOrvBrushManager.h ${ORV_ENGINE_DIR}/api/IOrvBrushPackage.h
)
