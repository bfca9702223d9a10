/*
 * Tests UiEventHub turning user actions on widgets under an attached root into UiEvent values.
 * Clicks become commands, and slider moves and combo picks carry the new value, while changes made
 * from code stay silent. The fixture names the widgets and gives them ids with
 * WidgetTree::AssignIds before Attach. It installs a hook that records every event reaching it.
 * Subscriptions see an event before the hook and can keep it from the hook by returning true.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include "GuiTestSupport.h"
#include "toolkit/UiEventHub.h"
#include "toolkit/WidgetTree.h"

class EventHubTest : public ::testing::Test {
protected:
    // The ids are assigned before Attach so that events carry them. The root is shown because
    // setFocus and the QTest key clicks only act on visible widgets.
    void SetUp() override {
        root.setLayout(new QVBoxLayout);
        button = AddChild<QPushButton>(&root, "btn_more");
        slider = AddChild<QSlider>(&root, "bar_speed");
        slider->setRange(0, 3);
        slider->setOrientation(Qt::Horizontal);
        combo = AddChild<QComboBox>(&root, "cmb_led_mode");
        combo->addItems({"a", "b", "c"});
        WidgetTree::AssignIds(&root);
        // Returning true marks each event handled; the copy in seen is what the tests inspect.
        hub.SetHook([this](UiEvent& e) {
            seen.push_back(e);
            return true;
        });
        hub.Attach(&root);
        root.show();
    }
    QWidget root;
    QPushButton* button = nullptr;
    QSlider* slider = nullptr;
    QComboBox* combo = nullptr;
    UiEventHub hub;
    std::vector<UiEvent> seen;
};

TEST_F(EventHubTest, AClickIsACommandWithItsSender) {
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, EventCmd);
    EXPECT_EQ(seen[0].senderName, "btn_more");
    // This is the id WidgetTree::AssignIds gave the button in SetUp.
    EXPECT_EQ(seen[0].senderId, 65537);
    EXPECT_EQ(seen[0].sender, button);
}

TEST_F(EventHubTest, ASubscriptionThatHandlesTheEventKeepsItFromTheHook) {
    int calls = 0;
    // The subscription handles the event on its first call only; from then on it declines and the
    // event goes on to the hook.
    hub.Subscribe(button, EventCmd, [&](UiEvent&) { return ++calls == 1; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(seen.empty());
    QTest::mouseClick(button, Qt::LeftButton);  // now the subscription declines
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(EventHubTest, OnlyTheUserMovesASlider) {
    // A value set from code raises no event; only user input does.
    slider->setValue(1);
    EXPECT_TRUE(seen.empty());
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, EventSliderPos);
    // One Right key step moves the slider from 1 to 2, and the event carries the new value.
    EXPECT_EQ(seen[0].value, 2);
    EXPECT_EQ(slider->value(), 2);
}

TEST_F(EventHubTest, ComboChangesFromCodeAreSilentUnlessAskedToNotify) {
    combo->setCurrentIndex(1);
    QApplication::processEvents();
    // Passing false changes the selection without any event.
    UiEventHub::SelectComboItem(combo, 2, false);
    EXPECT_TRUE(seen.empty());
    // The index is already 2, so asking for an event still reports nothing.
    UiEventHub::SelectComboItem(combo, 2, true);  // no change: nothing to report
    EXPECT_TRUE(seen.empty());
    UiEventHub::SelectComboItem(combo, 0, true);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, EventCBSelChange);
    EXPECT_EQ(seen[0].value, 0);

    combo->setFocus();
    // Down moves the selection from 0 to 1, and that pick is reported like any user change.
    QTest::keyClick(combo, Qt::Key_Down);  // a pick by the user
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].value, 1);
}
