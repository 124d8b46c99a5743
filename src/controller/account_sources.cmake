# The account controllers: update check and hand-over to the update helper,
# profile and avatar, common calls, referrer-gated media, login.
target_sources(orvina_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UpdateController.h ${CMAKE_CURRENT_LIST_DIR}/UpdateController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserController.h ${CMAKE_CURRENT_LIST_DIR}/UserController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommonController.h ${CMAKE_CURRENT_LIST_DIR}/CommonController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MediaController.h ${CMAKE_CURRENT_LIST_DIR}/MediaController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoginController.h ${CMAKE_CURRENT_LIST_DIR}/LoginController.cpp
)
# The media controller's player is part of its interface.
target_link_libraries(orvina_app PUBLIC Qt6::Multimedia Qt6::Network)
# The update hand-over copies the helper from beside the program: both land
# in <build>/bin, so building the program builds the helper too.
function(_orv_account_program_setup)
  add_dependencies(orvina orvina_upgrade_helper)
endfunction()
cmake_language(DEFER CALL _orv_account_program_setup)
