# The list entries, the cover cache and the manager's services.
list(APPEND ORV_CLOUD_TEST_SOURCES
)
