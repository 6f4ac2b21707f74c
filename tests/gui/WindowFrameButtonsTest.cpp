// The window reference the Carbon stand-in takes: clearing the collapse box of a
// shown window takes its minimise button away in place, without hiding it.
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/carbon/WindowManager.h"

using guitest::TestWindow;

namespace {

// Counts the times a widget is hidden.
class HideCounter : public QObject {
public:
    int hides = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide) ++hides;
        return false;
    }
};

class WindowFrameButtonsTest : public ::testing::Test {
protected:
    void TearDown() override { guitest::CleanUp(); }
};

TEST_F(WindowFrameButtonsTest, ChangingTheAttributesOfAShownWindowNeitherHidesNorRemakesIt) {
    auto w = std::make_shared<TestWindow>();
    w->design = {{"Width", 200},
                 {"Height", 100},
                 {"Resizeable", false},
                 {"MinimizeButton", true},
                 {"CloseButton", true}};
    w->Constructor();
    QWidget* frame = w->FrameWidget();
    ASSERT_TRUE(frame->isVisible());
    ASSERT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    const WId before = frame->winId();
    HideCounter counter;
    frame->installEventFilter(&counter);

    EXPECT_EQ(carbon::ChangeWindowAttributes(w->Operator_Convert(), carbon::kWindowNoAttributes, 0x3E8),
              carbon::noErr);
    EXPECT_FALSE(w->MinimizeButton());
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(counter.hides, 0);
    EXPECT_EQ(frame->winId(), before);
    EXPECT_EQ(w->Operator_Convert(), w->Operator_Convert());

    // Shown again, it stays as it is.
    w->Show();
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(counter.hides, 0);
    frame->removeEventFilter(&counter);
}

}  // namespace
