# The product uploads and the publish panel, against the loopback server and
# a recording object store.
list(APPEND ORV_NET_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/product_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/product_fakes.h
  ${CMAKE_CURRENT_LIST_DIR}/product_calls_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/product_upload_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/product_publish_test.cpp
)
