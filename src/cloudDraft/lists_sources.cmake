# The draft list entries, the cover cache, the cloud event objects and the
# synchronisation manager's first services.
target_sources(orvina_app PRIVATE
)
