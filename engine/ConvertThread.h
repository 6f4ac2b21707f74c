#pragma once
// The worker of one save: converts the message files in list order into mbox
// records appended to the output stream, reporting to the progress sheet.
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/ConversionInterfaces.h"
#include "platform/core/Date.h"
#include "platform/core/FolderItem.h"
#include "platform/core/Streams.h"
#include "platform/core/Thread.h"

// An array of file items shared between its holders (not copied).
using FolderItemArray = std::shared_ptr<std::vector<FolderItemPtr>>;

class ConvertThread : public Thread {
public:
    ConvertThread();
    ~ConvertThread() override;

    // The body of the thread (the handler of its "Run" event).
    void Event_Run();
    void Constructor(FolderItemArray files, FolderItemArray attachmentFiles,
                     std::shared_ptr<ConversionProgress> progressWin,
                     std::shared_ptr<TextOutputStream> outputStream,
                     std::shared_ptr<ConversionOwner> mainWin);

protected:
    void EMLXtoMBOX(const FolderItemPtr& f);
    String AscTime(const DatePtr& d);
    void SetTime(const DatePtr& d, const String& s);
    FolderItemArray GetAttachmentsFor(const FolderItemPtr& f);
    String REOLTrim(String s);

    FolderItemArray Files;
    std::shared_ptr<ConversionProgress> ProgressWin;
    std::shared_ptr<ConversionOwner> MainWin;
    std::shared_ptr<TextOutputStream> OutputStream;
    FolderItemArray AttachmentFiles;

private:
    struct HeaderScan;
    // The steps of EMLXtoMBOX.
    bool ReadMessage(const FolderItemPtr& f, String& message);
    HeaderScan ScanHeader(std::string_view header);
    // True for a From, Date or multipart line; a Content-Type field goes on in
    // the header lines from next on.
    bool ScanField(HeaderScan& scan, std::string_view line, const std::vector<std::string_view>& lines,
                   size_t next);
    DatePtr RecordDate(const String& value);
    void BuildRecord(const HeaderScan& scan, std::string_view body);  // into recordBuffer_
    // The body with the parts put back; none when nothing can go in.
    std::optional<String> MergeAttachments(const FolderItemPtr& f, std::string_view body,
                                           const String& boundary);
    // An attachment file with the number of its folder.
    struct IndexedAttachment {
        uint32_t folder;
        FolderItemPtr file;
    };
    // Attachment files by lower-cased stem, in list order, and the numbers of
    // their folders; built once per run.
    const std::vector<IndexedAttachment>& attachmentsWithStem(const String& stem);
    std::unordered_map<String, std::vector<IndexedAttachment>> attachmentIndex_;
    std::unordered_map<String, uint32_t> attachmentFolders_;
    bool attachmentIndexBuilt_ = false;
    bool writeFailed_ = false;
    String recordBuffer_;
};
