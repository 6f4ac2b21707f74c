// The control factory: the text size a window gives comes before the design list,
// so a size in the list wins; no size leaves the desktop's.
#include <gtest/gtest.h>

#include <optional>

#include "GuiTestSupport.h"
#include "platform/gui/ControlFactory.h"

using guitest::TestWindow;

namespace {

class ControlFactoryTest : public ::testing::Test {
protected:
    void TearDown() override { guitest::CleanUp(); }
};

TEST_F(ControlFactoryTest, TheDesignListIsAppliedAfterTheGivenTextSize) {
    struct Case {
        const char* name;
        std::optional<float> given;
        PropertyList design;
        float size;
    };
    const Case cases[] = {
        {"given", 13.0f, {{"Text", "a"}}, 13.0f},
        {"none", std::nullopt, {{"Text", "a"}}, 0.0f},
        {"listWins", 13.0f, {{"TextSize", 20.0f}, {"Text", "a"}}, 20.0f},
        {"listOnly", std::nullopt, {{"TextSize", 9.0f}}, 9.0f},
    };
    auto w = std::make_shared<TestWindow>();
    w->makeControls = [&cases](TestWindow& self) {
        for (const Case& c : cases) CreateControl<StaticText>(self, c.name, c.given, c.design);
    };
    w->Constructor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaticText& t = w->ControlAs<StaticText>(c.name);
        EXPECT_EQ(t.TextSize(), c.size);
        if (c.size > 0) {
            EXPECT_EQ(t.Widget()->font().pixelSize(), static_cast<int>(c.size));
        }
    }
}

}  // namespace
