#pragma once
// The conversion without a user interface, for the benchmark driver and the
// fuzzer: a progress sheet that shows nothing and is never cancelled, and a main
// window that only notes how the run ended.
#include <atomic>

#include "engine/ConversionInterfaces.h"

class HeadlessProgress : public ConversionProgress {
public:
    void ChangeText(const String&) override {}
    void ChangeProgress(int32_t, int32_t) override {}
    bool Canceled() override { return false; }
    void Close() override {}
};

class HeadlessOwner : public ConversionOwner {
public:
    void Done() override { done = true; }
    void WriteFailed() override { failed = true; }
    std::atomic<bool> done{false}, failed{false};
};
