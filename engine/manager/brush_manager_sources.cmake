# The brush manager and its packages: start-up, selection, queries, changes.
set(ORV_BRUSH_MANAGER_SOURCES
)
