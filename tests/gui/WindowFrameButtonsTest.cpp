// The window reference the Carbon stand-in takes: clearing the collapse box of a
// shown window takes its minimise button away in place.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/carbon/WindowManager.h"

using guitest::TestWindow;

namespace {

class WindowFrameButtonsTest : public ::testing::Test {
protected:
    void TearDown() override { guitest::CleanUp(); }
};

TEST_F(WindowFrameButtonsTest, ChangingTheAttributesOfAShownWindowKeepsItsNativeWindow) {
    auto w = std::make_shared<TestWindow>();
    w->design.push_back({"MinimizeButton", true});
    w->design.push_back({"CloseButton", true});
    w->Constructor();
    QWidget* frame = w->FrameWidget();
    ASSERT_TRUE(frame->isVisible());
    ASSERT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    const WId before = frame->winId();

    EXPECT_EQ(carbon::ChangeWindowAttributes(w->Operator_Convert(), carbon::kWindowNoAttributes, 0x3E8),
              carbon::noErr);
    EXPECT_FALSE(w->MinimizeButton());
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->winId(), before);
    EXPECT_EQ(w->Operator_Convert(), w->Operator_Convert());

    // Shown again, it stays without.
    w->Show();
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
}

}  // namespace
