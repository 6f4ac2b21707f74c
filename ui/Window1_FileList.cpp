// The file list: dropping files on it, and Clear.
#include "platform/core/Exceptions.h"
#include "platform/core/Thread.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/Picture.h"
#include "ui/MacIcon.h"
#include "ui/Window1.h"

void Window1::lstFiles_Open() { ControlAs<Listbox>("lstFiles").AcceptFileDrop("emlx"); }

// One row per dropped file: its name, the file item itself in the row's tag, and
// its icon at 16 x 16. The list's drop filter has already chosen the files.
void Window1::lstFiles_DropObject(DragItem& obj, int32_t /*action*/) {
    PicturePtr iconPicture;
    do {
        if (obj.FolderItemAvailable()) {
            Listbox& list = ControlAs<Listbox>("lstFiles");
            list.AddRow(Deref(obj.FolderItem()).DisplayName());
            list.SetCellTag(list.LastIndex(), 0, obj.FolderItem());
            // How the row gets its icon: the icon object finds the file through the
            // File Manager's records (its folder's ID, then the file by name in it,
            // then its catalogue information); Icon Services gives the icon reference
            // of the file's kind; the object converts to a 32 x 32 picture of that
            // icon on white, which is scaled into the row's own 16 x 16 picture.
            {
                MacIcon icon(obj.FolderItem());
                iconPicture = icon.Operator_Convert();
            }
            PicturePtr rowPicture = NewPicture(16, 16, 32);
            Deref(Deref(rowPicture).Graphics())
                .DrawPicture(iconPicture, 0, 0, rowPicture->Width(), rowPicture->Height(), 0, 0,
                             Deref(iconPicture).Width(), iconPicture->Height());
            list.SetRowPicture(list.LastIndex(), rowPicture);
        }
        YieldToScheduler();
    } while (obj.NextItem());
}

void Window1::btnClear_Action() { ControlAs<Listbox>("lstFiles").DeleteAllRows(); }
