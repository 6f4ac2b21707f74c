// The canvas: its Paint event draws through a Graphics of the canvas's size, at
// its origin, whenever the canvas is drawn.
#include <QImage>
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/gui/Canvas.h"

using guitest::AddControl;
using guitest::TestWindow;

namespace {

// Runs guitest::CleanUp after every test in this fixture.
class CanvasTest : public ::testing::Test {
protected:
    void TearDown() override { guitest::CleanUp(); }
};

// The canvas sits at (30,20) with size 40 x 30, and its handler fills a 10 x 10 square at its
// Graphics origin. In the content widget, blue must therefore cover (30,20) through (39,29) and
// stop at (40,30). No blue may appear at (29,19), just outside the canvas.
TEST_F(CanvasTest, PaintDrawsIntoTheCanvasFromItsOrigin) {
    int paints = 0;
    QSize seen;
    auto w = std::make_shared<TestWindow>();
    w->makeControls = [&](TestWindow& self) {
        Canvas& c = AddControl<Canvas>(self, "c", {{"Left", 30}, {"Top", 20}, {"Width", 40}, {"Height", 30}});
        c._InstallInstanceEventHandler("Paint", std::function<void(Graphics&)>([&](Graphics& g) {
                                           ++paints;
                                           seen = QSize(g.Width(), g.Height());
                                           g.ForeColor(Color{0, 0, 255});
                                           g.FillRect(0, 0, 10, 10);
                                       }));
    };
    w->Constructor();

    // Grabbing the content widget makes it paint, and the RGB32 conversion lets pixel() be
    // compared directly with qRgb values.
    const QImage shot = gui_detail::ContentWidget(*w)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(paints, 0);
    EXPECT_EQ(seen, QSize(40, 30));
    EXPECT_EQ(shot.pixel(30, 20), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(39, 29), qRgb(0, 0, 255));
    EXPECT_NE(shot.pixel(40, 30), qRgb(0, 0, 255));
    EXPECT_NE(shot.pixel(29, 19), qRgb(0, 0, 255));
}

// With AcceptFocus false the canvas gets no focus, whatever TabStop says. With AcceptFocus true,
// TabStop chooses between strong focus (keyboard and click) and click-only focus.
TEST_F(CanvasTest, OnlyACanvasThatAcceptsFocusTakesIt) {
    auto w = std::make_shared<TestWindow>();
    w->makeControls = [](TestWindow& self) {
        AddControl<Canvas>(self, "no", {{"AcceptFocus", false}, {"TabStop", true}});
        AddControl<Canvas>(self, "yes", {{"AcceptFocus", true}, {"TabStop", true}});
        AddControl<Canvas>(self, "click", {{"TabStop", false}, {"AcceptFocus", true}});
    };
    w->Constructor();
    EXPECT_EQ(w->ControlByName("no")->Widget()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w->ControlByName("yes")->Widget()->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(w->ControlByName("click")->Widget()->focusPolicy(), Qt::ClickFocus);
}

}  // namespace
