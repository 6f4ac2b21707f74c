#pragma once
// What the conversion thread needs of the progress sheet and of the main window.
// The user interface implements these; the tests have recording ones, and the
// benchmark driver and the fuzzer share the headless ones of bench/HeadlessConversion.h.
#include <cstdint>

#include "platform/core/Text.h"

class ConversionProgress {
public:
    virtual ~ConversionProgress() = default;
    virtual void ChangeText(const String& text) = 0;                  // the status line
    virtual void ChangeProgress(int32_t value, int32_t maximum) = 0;  // the bar at value of maximum
    virtual bool Canceled() = 0;                                      // true once Cancel was pressed
    virtual void Close() = 0;                                         // closes the sheet
};

class ConversionOwner {
public:
    virtual ~ConversionOwner() = default;
    // After a run that was neither cancelled nor stopped by a failed write.
    virtual void Done() = 0;
    // After a write to the mbox file failed; the run has stopped and the sheet is
    // closed. Called on the conversion thread.
    virtual void WriteFailed() = 0;
};
