#pragma once
// The program's file types. "emlx" is what the file list accepts by drag and
// drop; "text" is registered but nothing refers to it.
#include <memory>

#include "platform/gui/FileType.h"

namespace FileTypes {

extern std::shared_ptr<FileType> pText;
extern std::shared_ptr<FileType> pEmlx;

// Creates, fills and registers both types.
void _Initialize();

}  // namespace FileTypes
