#include "platform/gui/PictureFile.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include "platform/gui/PictureImage.h"

PicturePtr OpenAsPicture(const FolderItem& item) {
    if (!item.Exists() || item.Directory()) return nullptr;
    QImageReader reader(QFile::decodeName(QByteArray::fromStdString(item.NativePath())));
    // Picture files of the Mac keep their old names (".pct") whatever they hold.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) return nullptr;
    return gui_detail::PictureFromImage(image);
}
