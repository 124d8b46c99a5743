# The server's records and their conversions, paths and the store record.
list(APPEND ORV_CLOUD_TEST_SOURCES
)
