#pragma once

namespace orv::app {

class CloudDraftFolder;
struct CloudDraftFolderValues;

// The cloud record a local folder model turns into: a new folder without a
// parent, on the calling thread, owned by the caller.
CloudDraftFolder* makeCloudDraftFolder(const CloudDraftFolderValues& values);
// Lets DraftFolderModel::toCloudDraftFolder build real records.
void installCloudFolderMaker();

} // namespace orv::app
