#pragma once
// The Finder icon of a file item, or of a file type and creator code: draws it,
// hit-tests it and converts itself to a square picture, which it caches.
#include <cstdint>
#include <memory>

#include "platform/core/FolderItem.h"
#include "platform/core/Text.h"
#include "platform/gui/MemoryBlock.h"
#include "platform/gui/Picture.h"

class MacIcon {
public:
    MacIcon(const String& creator, const String& type);
    virtual void Draw(const std::shared_ptr<Graphics>& g, int32_t x, int32_t y);
    virtual int32_t Size() const;
    virtual void Size(int32_t value);
    // The system's icon of a type (creator "macs").
    explicit MacIcon(const String& type);
    virtual int32_t Alignment() const;
    virtual void Alignment(int32_t value);
    virtual bool ContainsPoint(int32_t iconLeft, int32_t iconTop, int32_t x, int32_t y);
    virtual ~MacIcon();
    // A nil item raises NilObjectException.
    explicit MacIcon(const FolderItemPtr& item);
    virtual void Transform(int32_t value);
    virtual int32_t Transform() const;
    // The cached picture, made on first use; nullptr when it cannot be made.
    virtual PicturePtr Operator_Convert();
    virtual void Background(int32_t value);
    virtual int32_t Background() const;
    virtual bool ContainsPoint(int32_t x, int32_t y);

    MacIcon(const MacIcon&) = delete;  // one owner per icon reference
    MacIcon& operator=(const MacIcon&) = delete;

private:
    MemoryBlockPtr GetRect(int32_t top, int32_t left, int32_t bottom, int32_t right);
    int32_t GetIconRef(const String& creator, const String& type);
    bool IsValidIconRef(int32_t ref);
    int32_t GetIconRef(const FolderItemPtr& item);
    void InitializeProperties();
    MemoryBlockPtr GetFSRef(const FolderItemPtr& item);

    int32_t pSize = 32;
    int32_t pTransform = 0;
    int32_t pAlignment = 0;
    int32_t iconRef = 0;
    PicturePtr icon;
    int32_t pBackground = -2;
};
