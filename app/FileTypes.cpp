#include "app/FileTypes.h"

#include "platform/core/Exceptions.h"

namespace FileTypes {

std::shared_ptr<FileType> pText;
std::shared_ptr<FileType> pEmlx;

void _Initialize() {
    // Each type is filled in completely before it is registered: setting a
    // property withdraws a registration.
    pText = std::make_shared<FileType>();
    Deref(pText).SetName("text");
    Deref(pText).SetExtensions("");
    Deref(pText).SetMacType("TEXT");
    Deref(pText).SetMacCreator("R*ch");
    (void)Deref(pText).ToString();

    pEmlx = std::make_shared<FileType>();
    Deref(pEmlx).SetName("emlx");
    Deref(pEmlx).SetExtensions(".emlx");
    Deref(pEmlx).SetMacType("");
    Deref(pEmlx).SetMacCreator("");
    (void)Deref(pEmlx).ToString();
}

}  // namespace FileTypes
