#pragma once
// Streams the provider can be initialised with: the Shell hands it one; on
// Linux the thumbnailer command opens a file, and tests use memory.

#include "orv_com.h"
#include "thumbnail_provider_global.h"

#include <string>
#include <vector>

namespace orv::com {

// Both return a stream holding one reference, or null (with *hr set) when the
// file cannot be opened or memory runs out.
ORV_THUMB_EXPORT IStream* CreateFileStream(const std::string& path, HRESULT* hr = nullptr);
ORV_THUMB_EXPORT IStream* CreateMemoryStream(std::vector<std::uint8_t> bytes);

} // namespace orv::com
