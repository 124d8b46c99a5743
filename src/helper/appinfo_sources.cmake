# Main-thread dispatch, QML callbacks and the application information.
set(ORV_API_BASE_URL "https://api.orvina.example" CACHE STRING
    "Origin of the server API, without a trailing slash")
set(ORV_H5_BASE_URL "https://h5.orvina.example" CACHE STRING
    "Origin of the web pages the screens open, without a trailing slash")
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MainThread.h
  ${CMAKE_CURRENT_LIST_DIR}/MainThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QmlCallbackRegistry.h
  ${CMAKE_CURRENT_LIST_DIR}/QmlCallbackRegistry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/AppInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppInfoSeams.h
  ${CMAKE_CURRENT_LIST_DIR}/AppInfoPlatform.h
  ${CMAKE_CURRENT_LIST_DIR}/AppInfoPlatform_linux.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/AppInfo.cpp PROPERTIES COMPILE_DEFINITIONS
  "ORV_API_BASE_URL=\"${ORV_API_BASE_URL}\";ORV_H5_BASE_URL=\"${ORV_H5_BASE_URL}\"")
target_link_libraries(orvina_app PRIVATE Qt6::Widgets)
