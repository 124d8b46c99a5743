# Sync: two machines, restarts and kills. Each machine is a run of the peer
# program below against its own work and settings roots.
list(APPEND ORV_SYNC_TEST_SOURCES
  cloudDraft/sync_e2e_fixture.h
  cloudDraft/sync_e2e_test.cpp
  cloudDraft/sync_e2e_kill_test.cpp
)
add_executable(sync_peer
  cloudDraft/peer/sync_peer.cpp
  cloudDraft/peer/peer_layers.cpp
  cloudDraft/peer/peer_layers.h)
target_link_libraries(sync_peer PRIVATE orvina_app Qt6::Network Qt6::Sql)
set_target_properties(sync_peer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
# The test binary is declared after the fragments.
function(orv_sync_e2e_wire_peer)
  if(TARGET sync_test)
    add_dependencies(sync_test sync_peer)
    orv_test_built_files(sync_test ORV_SYNC_PEER=sync_peer)
  endif()
endfunction()
cmake_language(DEFER CALL orv_sync_e2e_wire_peer)
