#pragma once
// The progress sheet of one conversion: a heading, a status line, a bar and
// Cancel. The conversion thread reports to it from its own thread and closes it;
// Cancel only raises a flag that the thread polls. Reports from the thread are
// merged: the sheet shows the newest about 60 times a second at most.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "engine/ConversionInterfaces.h"
#include "platform/gui/Window.h"

class winProgress : public Window, public ConversionProgress {
public:
    // Construction events.
    void Layout() override;
    void CreateControls() override;
    void _CreateControls0();

    void PushButton1_Action();

    // Sets the bar's maximum, then its value, as given.
    void ChangeProgress(int32_t value, int32_t maximum) override;
    // Sets the status line.
    void ChangeText(const String& text) override;
    // True from the moment Cancel was pressed.
    bool Canceled() override;

    // Shows the reports still waiting, then closes as Window's Close does; the
    // conversion thread closes the sheet through it.
    void Close() override;

private:
    struct Progress {
        int32_t value, maximum;
    };
    // The changes not yet shown; handedOver while a hand-over to show them is queued.
    struct Pending {
        std::optional<String> text;
        std::optional<Progress> progress;
        bool handedOver = false;
    };
    // Shows the pending changes: at once on the main thread, else by a hand-over.
    void showPending();
    // The hand-over's turn on the main thread: shows the changes, or waits until a
    // frame has passed since the last were shown.
    void showHandedOver();
    void applyPending();  // main thread

    std::mutex pendingMutex_;
    Pending pending_;
    std::chrono::steady_clock::time_point lastShown_{};  // main thread
    // Set on the main thread, read on the conversion thread.
    std::atomic<bool> didCancel{false};
};
