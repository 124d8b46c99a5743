# Crash report and log uploads, the material cloud desk, courses, work
# import and draft export: server controllers over the HTTP client.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CrashController.h
  ${CMAKE_CURRENT_LIST_DIR}/CrashController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MaterialCloudController.h
  ${CMAKE_CURRENT_LIST_DIR}/MaterialCloudController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CourseController.h
  ${CMAKE_CURRENT_LIST_DIR}/CourseController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkController.h
  ${CMAKE_CURRENT_LIST_DIR}/WorkController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DraftController.h
  ${CMAKE_CURRENT_LIST_DIR}/DraftController.cpp
)
target_link_libraries(orvina_app PUBLIC Qt6::Network PRIVATE Qt6::Concurrent)
