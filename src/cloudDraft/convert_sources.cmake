# The server's records, their conversions, the cloud draft paths and the
# store record, the edit queue.
target_sources(orvina_app PRIVATE
)
