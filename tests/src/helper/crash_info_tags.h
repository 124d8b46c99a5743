#pragma once

namespace orv::test {

// The lines of a crash report's information text, in the order written.
inline constexpr const char* kInfoTags[] = {"[AppVersion]", "[AppPath]", "[QtVersion]", "[sys]", "[DeviceId]",
                                            "[CPU_ABI]",    "[eng]",     "[vc]",        "[vn]",  "[build]",
                                            "[runtime]",    "[memory]",  "[screen]",    "[disk]", "[DeviceInfo]"};

} // namespace orv::test
