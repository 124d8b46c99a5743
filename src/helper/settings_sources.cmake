# settings sources
set(ORV_USER_RECORD_KEY "orvina_plmokn7ujhygbvt3" CACHE STRING
    "Key of the saved user record and crash-log uploads (at least 16 bytes; the first 16 are used)")
set(ORV_USER_RECORD_IV "7351824609173528" CACHE STRING
    "Initialisation vector of the saved user record and crash-log uploads (16 bytes)")
target_sources(orvina_app PRIVATE
  helper/SettingsHelper.h helper/SettingsHelper.cpp
  helper/SettingsKeys.h helper/SettingsKeys.cpp
  helper/SecretStore.h helper/SecretStore.cpp
  helper/FileModes.h helper/FileModes.cpp
  helper/SysInfo.h helper/SysInfo_linux.cpp)
set_source_files_properties(helper/SettingsKeys.cpp PROPERTIES COMPILE_DEFINITIONS
  "ORV_USER_RECORD_KEY=\"${ORV_USER_RECORD_KEY}\";ORV_USER_RECORD_IV=\"${ORV_USER_RECORD_IV}\"")
# The secret store keeps the session in the system keyring.
find_package(Qt6Keychain REQUIRED)
target_link_libraries(orvina_app PRIVATE qt6keychain)
