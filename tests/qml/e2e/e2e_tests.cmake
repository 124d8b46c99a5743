list(APPEND ORV_SCREENS_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/e2e_test.cpp ${CMAKE_CURRENT_LIST_DIR}/anim_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replay_walk_test.cpp ${CMAKE_CURRENT_LIST_DIR}/cloud_home_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/e2e_driver.h ${CMAKE_CURRENT_LIST_DIR}/network_walk.h
  ${CMAKE_CURRENT_LIST_DIR}/publish_walk_test.cpp ${CMAKE_CURRENT_LIST_DIR}/account_help_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/market_walk_test.cpp ${CMAKE_CURRENT_LIST_DIR}/desk_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif_export_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tools_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing_settings_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_kill_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/readable_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/start_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/start_notices_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/restore_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/course_video_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desk_order_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/market_template_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/language_walk_test.cpp)
# The repair walk moves a draft's records between its files as an older
# program left them: it reads and writes the engine's records.
list(APPEND ORV_SCREENS_ENGINE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/repair_walk_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/damaged_anim_walk_test.cpp)
