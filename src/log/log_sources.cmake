# log sources
target_sources(orvina_app PRIVATE log/Log.h log/Log.cpp)
target_link_libraries(orvina_app PRIVATE spdlog::spdlog)
# Records carry the source file and line also in release builds.
target_compile_definitions(orvina_app PRIVATE QT_MESSAGELOGCONTEXT)
