#pragma once
// The application's resources folder: "Resources" beside the executable.
#include "platform/core/FolderItem.h"

// The resources folder; nullptr when there is no such folder.
FolderItemPtr _GetApplicationBundleResources();

// Points the resources folder elsewhere (tests run from another folder than the
// program's); nullptr goes back to the one beside the executable.
void _SetApplicationResourcesFolder(FolderItemPtr folder);
