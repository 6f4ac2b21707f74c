#pragma once
// A conversion run on the test's own thread against a recording sheet and main
// window, and the helpers the engine tests share.
#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ConvertThread.h"
#include "platform/core/Exceptions.h"
#include "support/TestSupport.h"

namespace enginetest {

// Records the calls of the conversion, in order, as text.
class RecordingSheet : public ConversionProgress {
public:
    void ChangeText(const String& text) override { add("text " + text); }
    void ChangeProgress(int32_t value, int32_t maximum) override {
        add("progress " + std::to_string(value) + "/" + std::to_string(maximum));
    }
    bool Canceled() override {
        ++polls;
        if (cancelAtPoll > 0 && polls >= cancelAtPoll) cancelled = true;
        return cancelled;
    }
    void Close() override { add("close"); }

    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> lock(m);
        return log;
    }
    // Canceled() starts answering true at this poll (1-based); 0 never.
    int cancelAtPoll = 0;
    std::atomic<bool> cancelled{false};
    int polls = 0;

private:
    void add(std::string s) {
        std::lock_guard<std::mutex> lock(m);
        log.push_back(std::move(s));
    }
    std::mutex m;
    std::vector<std::string> log;
};

class RecordingOwner : public ConversionOwner {
public:
    void Done() override { ++done; }
    void WriteFailed() override { ++writeFailed; }
    std::atomic<int> done{0}, writeFailed{0};
};

// ConvertThread with its protected operations opened up for tests.
class OpenConvertThread : public ConvertThread {
public:
    using ConvertThread::AscTime;
    using ConvertThread::EMLXtoMBOX;
    using ConvertThread::GetAttachmentsFor;
    using ConvertThread::REOLTrim;
    using ConvertThread::SetTime;
};

struct RunResult {
    std::string mbox;
    std::vector<std::string> calls;
    int done = 0;
    int writeFailed = 0;
};

FolderItemArray Items(const std::vector<std::filesystem::path>& paths);

// Converts the files (message files, then attachment files) into a fresh mbox in
// dir, on this thread, and gives back what came of it.
RunResult Convert(const testsupport::TempDir& dir, const std::vector<std::filesystem::path>& files,
                  const std::vector<std::filesystem::path>& attachments = {},
                  std::function<void(RecordingSheet&)> setUp = {});

// The record of one message file holding message, converted alone.
std::string RecordOf(const std::string& message, const std::string& fileName = "1.emlx");

// The asctime text of the current local time, and of one second before, for
// comparing "now" with a window.
bool IsNowAscTime(const std::string& text, std::time_t before, std::time_t after);

using testsupport::CheckMboxInvariants;

}  // namespace enginetest
