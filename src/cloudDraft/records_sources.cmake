# The cloud draft records, the local database and its access objects.
target_sources(orvina_app PRIVATE
)
