#pragma once

#include <QString>
#include <cstdint>

// Replacing one file by another, shaped after the Windows call the engine was
// designed around; each platform has its own implementation file.
namespace orv::platform {

constexpr uint32_t MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr uint32_t MOVEFILE_WRITE_THROUGH = 0x8;
constexpr uint32_t ERROR_SUCCESS = 0;
constexpr uint32_t ERROR_NOT_SAME_DEVICE = 17;

struct MoveFileResult {
    bool ok = false;
    // ERROR_NOT_SAME_DEVICE when source and target lie on different volumes,
    // else the platform's own error number.
    uint32_t error = ERROR_SUCCESS;
};

// Moves a file within one volume in a single step. With
// MOVEFILE_WRITE_THROUGH the move has reached the disk when the call returns,
// and a disk that refuses to sync fails the call: before the move the target
// is untouched, after it (folder entries) the move is done but not durable.
MoveFileResult MoveFileExW(const QString& source, const QString& target, uint32_t flags);

// Writes the data of an open file (by its native handle) through to the
// disk; false when the disk refused.
bool FlushFileBuffers(int handle);

// Gives the existing file a second name on the same volume; both names then
// show the same bytes until one of them is replaced. False when the volume
// has no such links, the names lie on different volumes or newLink exists.
bool CreateHardLinkW(const QString& newLink, const QString& existing);

} // namespace orv::platform
