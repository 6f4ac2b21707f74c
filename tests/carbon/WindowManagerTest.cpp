// ChangeWindowAttributes: which attribute bits reach a window's frame buttons.
#include <gtest/gtest.h>

#include "platform/carbon/WindowManager.h"

namespace {

using carbon::WindowAttributes;
using Button = carbon::WindowFrameButtons::Button;

// A frame that only records its buttons.
class FakeFrame : public carbon::WindowFrameButtons {
public:
    // All three buttons start present. changes counts SetButton calls so a refused request can be
    // shown to touch nothing.
    bool close = true, minimise = true, maximise = true;
    int changes = 0;

    // Any button other than Close or Minimise reads the maximise field.
    bool HasButton(Button b) const override {
        return b == Button::Close ? close : b == Button::Minimise ? minimise : maximise;
    }
    // The ternary yields a reference to the chosen field, so one assignment writes it.
    void SetButton(Button b, bool on) override {
        ++changes;
        (b == Button::Close ? close : b == Button::Minimise ? minimise : maximise) = on;
    }
};

// One row holds the buttons before the call, the set and clear masks, the expected status and the
// buttons after.
struct Case {
    const char* name;
    bool close, minimise, maximise;  // before
    WindowAttributes set, clear;
    carbon::OSStatus status;
    bool wantClose, wantMinimise, wantMaximise;
};

// gtest prints parameters with this, so failures show the row's name instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The zoom rows show that maximise stays while any zoom direction remains and goes when both are
// cleared. The set mask 0xFFFFFFF0 changes nothing. A bit in both masks is refused with paramErr.
const Case kCases[] = {
    {"AboutWindowClearsOnlyTheCollapseBox", true, true, true, 0, 0x3E8, carbon::noErr, true, false, true},
    {"NothingAskedChangesNothing", true, true, false, 0, 0, carbon::noErr, true, true, false},
    {"CloseBoxBothWays", false, true, true, carbon::kWindowCloseBoxAttribute, 0, carbon::noErr, true, true,
     true},
    {"ClearCloseBox", true, true, true, 0, carbon::kWindowCloseBoxAttribute, carbon::noErr, false, true,
     true},
    {"SetCollapseBox", true, false, true, carbon::kWindowCollapseBoxAttribute, 0, carbon::noErr, true, true,
     true},
    {"OneZoomDirectionClearedKeepsMaximise", true, true, true, 0, carbon::kWindowHorizontalZoomAttribute,
     carbon::noErr, true, true, true},
    {"BothZoomDirectionsClearedRemoveMaximise", true, true, true, 0, carbon::kWindowFullZoomAttribute,
     carbon::noErr, true, true, false},
    {"OneZoomDirectionSetGivesMaximise", true, true, false, carbon::kWindowVerticalZoomAttribute, 0,
     carbon::noErr, true, true, true},
    {"BitsWithoutMeaningAreIgnored", true, true, true, 0xFFFFFFF0u, 0, carbon::noErr, true, true, true},
    {"ABitBothSetAndClearedIsRefused", true, true, true, carbon::kWindowCollapseBoxAttribute,
     carbon::kWindowCollapseBoxAttribute | carbon::kWindowCloseBoxAttribute, carbon::paramErr, true, true,
     true},
};

class ChangeWindowAttributesTest : public ::testing::TestWithParam<Case> {};

TEST_P(ChangeWindowAttributesTest, ReachesTheFrameButtons) {
    const Case& c = GetParam();
    FakeFrame frame;
    frame.close = c.close;
    frame.minimise = c.minimise;
    frame.maximise = c.maximise;
    EXPECT_EQ(carbon::ChangeWindowAttributes(&frame, c.set, c.clear), c.status);
    EXPECT_EQ(frame.close, c.wantClose);
    EXPECT_EQ(frame.minimise, c.wantMinimise);
    EXPECT_EQ(frame.maximise, c.wantMaximise);
    // Checking only final values would miss a button turned off and on again; zero changes proves
    // nothing was touched.
    if (c.status != carbon::noErr) {
        EXPECT_EQ(frame.changes, 0);
    }
}

// The lambda turns each row's name into the test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, ChangeWindowAttributesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeWindowAttributes, ANilWindowIsRefused) {
    // A null window is refused with errInvalidWindowRef even when a clear mask is given.
    EXPECT_EQ(carbon::ChangeWindowAttributes(nullptr, 0, 0x3E8), carbon::errInvalidWindowRef);
}

}  // namespace
