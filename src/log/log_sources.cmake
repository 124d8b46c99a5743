# log sources
