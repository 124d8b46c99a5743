# Sync: edits.
list(APPEND ORV_SYNC_TEST_SOURCES
)
