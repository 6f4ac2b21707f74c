#pragma once
// Reading a picture from a file (the framework's FolderItem.OpenAsPicture).
#include "platform/core/FolderItem.h"
#include "platform/gui/Picture.h"

// The picture the file holds, in any format Qt reads (found from the content, not
// the name); nullptr when the item is missing, a folder, or not a readable picture.
PicturePtr OpenAsPicture(const FolderItem& item);
