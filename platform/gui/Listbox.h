#pragma once
// A list of rows: each row has a text per column, a tag per cell (any value; a
// file list keeps its FolderItemPtr there) and a picture shown before its text,
// drawn at 16 x 16. Rows and columns count from 0. The rows live here only: the
// Qt view reads them through a model and paints the pictures as they are. The
// rows a drop's handler adds reach the view together when the handler is done.
#include <any>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/core/FolderItem.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Picture.h"

class DragItem;

class Listbox : public RectControl {
public:
    Listbox();
    ~Listbox() override;

    // Adds a row at the end with text in column 0; LastIndex is then its index.
    void AddRow(const String& text);
    int32_t ListCount() const { return static_cast<int32_t>(rows_.size()); }
    // The row added last; -1 when none was added or all rows were deleted.
    int32_t LastIndex() const { return lastIndex_; }
    void DeleteAllRows();

    // A row or column outside the list raises OutOfBoundsException.
    String Cell(int32_t row, int32_t column) const;
    void SetCell(int32_t row, int32_t column, const String& text);
    std::any CellTag(int32_t row, int32_t column) const;
    void SetCellTag(int32_t row, int32_t column, std::any tag);
    PicturePtr RowPicture(int32_t row) const;
    void SetRowPicture(int32_t row, PicturePtr picture);
    // The selected row; -1 when none.
    int32_t ListIndex() const;

    int32_t ColumnCount() const { return columnCount_; }
    void SetColumnCount(int32_t n);
    int32_t DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int32_t h);
    bool HasHeading() const { return hasHeading_; }
    void SetHasHeading(bool on);
    bool ScrollBarVertical() const { return scrollBarVertical_; }
    void SetScrollBarVertical(bool on);
    bool ScrollBarHorizontal() const { return scrollBarHorizontal_; }
    void SetScrollBarHorizontal(bool on);

    // Dropping files. AcceptFileDrop makes the list a drop target for files of the
    // registered file type of that name (see FileType.h).
    void AcceptFileDrop(const String& fileTypeName);
    const std::vector<String>& AcceptedFileTypes() const { return acceptedTypes_; }
    // Whether a dropped file is admitted: by default, when one of the accepted
    // file types admits it.
    virtual bool AcceptsDrop(const FolderItem& file) const;
    // Delivers a drop: one entry per dragged item, nullptr for an item that
    // carries no file. Raises "DropObject" (DragItem&, Int32) with a DragItem
    // pointing at the first item; nothing for an empty drop. The list's Qt drag
    // events come here; exceptions from the handler go to the caller.
    void DeliverDrop(std::vector<FolderItemPtr> items, int32_t action = 0);

protected:
    bool SetProperty(const Property& p) override;
    void ApplyTextStyle() override;

private:
    class RowModel;  // the rows as the Qt view reads them
    struct CellData {
        String text;
        std::any tag;
    };
    // Column 0 in place; the other columns, if any, beside it (a long list of one
    // column pays for no more).
    struct Row {
        CellData first;
        PicturePtr picture;
        std::unique_ptr<std::vector<CellData>> more;
        CellData& cell(size_t column) { return column == 0 ? first : (*more)[column - 1]; }
        const CellData& cell(size_t column) const { return column == 0 ? first : (*more)[column - 1]; }
        void resize(int32_t columns);
    };
    const Row& row(int32_t index, int32_t column) const;
    Row& row(int32_t index, int32_t column);
    void showRow(int32_t index);
    void applyColumns();

    std::deque<Row> rows_;  // grows without moving what it holds
    int32_t lastIndex_ = -1;
    int32_t columnCount_ = 1;
    int32_t defaultRowHeight_ = 18;
    bool hasHeading_ = false;
    bool scrollBarVertical_ = true;
    bool scrollBarHorizontal_ = false;
    std::vector<String> acceptedTypes_;
    // Goes before the widget may: the view then reads an empty model.
    std::unique_ptr<RowModel> model_;
};
