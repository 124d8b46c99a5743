# appinfo sources
