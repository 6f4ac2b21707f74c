// Design property lists: applied entry after entry, in their order, by one call.
#include <QLabel>
#include <climits>
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/gui/Listbox.h"

namespace {

// A control that notes the names of the properties it is given.
class RecordingControl : public RectControl {
public:
    // seen collects each property name in the order SetProperty receives it, before the base class
    // accepts or rejects it.
    RecordingControl() : RectControl(new QWidget) {}
    std::vector<std::string> seen;

protected:
    // The name is noted before the call is passed on, so the entry that makes the base throw is
    // recorded too, and the test below can show exactly where the list stopped.
    bool SetProperty(const Property& p) override {
        seen.push_back(p.name);
        return RectControl::SetProperty(p);
    }
};

TEST(PropertyList, EntriesApplyInListOrderSoTheLaterOneWins) {
    auto text = std::make_shared<StaticText>();
    // Text and Left each appear twice, so applying entries in order leaves "second" and 7, both in
    // the object and in its QLabel's text and x position.
    text->_SetProperties({{"Text", "first"}, {"Left", 5}, {"Text", "second"}, {"Left", 7}});
    EXPECT_EQ(text->Text(), "second");
    EXPECT_EQ(text->Left(), 7);
    // The cast assumes the widget behind a StaticText is a QLabel.
    auto* label = static_cast<QLabel*>(text->Widget());
    EXPECT_EQ(label->text(), "second");
    EXPECT_EQ(label->geometry().x(), 7);

    auto w = std::make_shared<Window>();
    w->_SetProperties({{"Title", "one"}, {"Width", 120}, {"Title", "two"}, {"Width", 90}});
    EXPECT_EQ(w->Title(), "two");
    EXPECT_EQ(w->Width(), 90);
}

TEST(PropertyList, StopsAtTheFirstPropertyTheObjectLacks) {
    auto c = std::make_shared<RecordingControl>();
    // "Bogus" is reached and rejected, so "Top" after it is never applied: seen holds only Left
    // and Bogus, Left is 1 and Top keeps 0.
    EXPECT_THROW(c->_SetProperties({{"Left", 1}, {"Bogus", 2}, {"Top", 3}}), DesignError);
    EXPECT_EQ(c->seen, (std::vector<std::string>{"Left", "Bogus"}));
    EXPECT_EQ(c->Left(), 1);
    EXPECT_EQ(c->Top(), 0);
    // A Window takes "Title", as above; "Caption" is no property of it and throws.
    EXPECT_THROW(std::make_shared<Window>()->_SetProperties({{"Caption", "x"}}), DesignError);
}

TEST(PropertyList, AValueOfTheWrongTypeIsADesignError) {
    auto text = std::make_shared<StaticText>();
    // Each name is paired with a value of a type it does not take, such as a number for Text, 1
    // for the boolean Visible and a string for Left.
    const std::vector<Property> wrong = {
        {"Text", 5}, {"Visible", 1}, {"Left", "20"}, {"TextColor", true}, {"Bold", "yes"}};
    // Each entry goes through its own call, so one throw cannot keep the next entry from being
    // tried.
    for (const Property& p : wrong) EXPECT_THROW(text->_SetProperties({p}), DesignError) << p.name;
    EXPECT_THROW(std::make_shared<Window>()->_SetProperties({{"Width", "wide"}}), DesignError);
    // A font size may be given as a whole number.
    text->_SetProperties({{"TextSize", 12}});
    // The whole number 12 is widened to 12.0f.
    EXPECT_EQ(text->TextSize(), 12.0f);
}

TEST(PropertyList, NamesIgnoreLetterCase) {
    auto list = std::make_shared<Listbox>();
    // These names differ from the accessors only in letter case.
    list->_SetProperties({{"ScrollbarHorizontal", true}, {"scrollBarVertical", false}, {"COLUMNCOUNT", 2}});
    EXPECT_TRUE(list->ScrollBarHorizontal());
    EXPECT_FALSE(list->ScrollBarVertical());
    EXPECT_EQ(list->ColumnCount(), 2);
}

TEST(PropertyList, ValuesTheFrameworkDoesNotActOnAreKept) {
    auto list = std::make_shared<Listbox>();
    // None of these names changes the widget, yet each value is stored and can be read back
    // through DesignValue.
    list->_SetProperties(
        {{"Index", INT32_MIN}, {"LockLeft", true}, {"HeadingIndex", -1}, {"InitialValue", ""}});
    // any_cast needs the exact stored type, int32_t here, and the extreme INT32_MIN comes back
    // unchanged.
    EXPECT_EQ(std::any_cast<int32_t>(list->DesignValue("Index")), INT32_MIN);
    EXPECT_TRUE(std::any_cast<bool>(list->DesignValue("lockleft")));
    EXPECT_EQ(std::any_cast<int32_t>(list->DesignValue("HeadingIndex")), -1);
    // A name that was never set gives an empty std::any.
    EXPECT_FALSE(list->DesignValue("LockTop").has_value());
}

}  // namespace
