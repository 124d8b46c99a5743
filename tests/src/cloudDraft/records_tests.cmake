# The records, the database and the access objects.
list(APPEND ORV_CLOUD_TEST_SOURCES
)
