/*
 * Checks that ModalSeam answers scripted dialogs from what was queued. The queued IdOk goes to the
 * first message box and the queued name goes to the open dialog. A message box with nothing queued
 * gets IdCancel for OkCancel and IdOk for Ok, and a save dialog with nothing queued gets an empty
 * name. Every question is recorded, and TakeQuestions empties the record.
 */
#include <gtest/gtest.h>

#include "toolkit/ModalSeam.h"

TEST(ModalSeam, ScriptedQuestionsAreRecordedAndAnsweredInOrder) {
    ModalSeam::Reset();
    ModalSeam::QueueAnswer(ModalSeam::IdOk);
    ModalSeam::QueueFileName("/tmp/a.mcr");
    EXPECT_EQ(ModalSeam::MessageBox(nullptr, "Sure?", "Warning", ModalSeam::Buttons::OkCancel),
              ModalSeam::IdOk);
    EXPECT_EQ(ModalSeam::MessageBox(nullptr, "Again?", "Warning", ModalSeam::Buttons::OkCancel),
              ModalSeam::IdCancel);
    EXPECT_EQ(ModalSeam::MessageBox(nullptr, "Note", "Warning", ModalSeam::Buttons::Ok),
              ModalSeam::IdOk);
    EXPECT_EQ(ModalSeam::OpenFileName(nullptr, "Import", "*.mcr"), "/tmp/a.mcr");
    EXPECT_EQ(ModalSeam::SaveFileName(nullptr, "Export", "*.mcr", "mcr"), "");
    const auto asked = ModalSeam::TakeQuestions();
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].text, "Sure?");
    EXPECT_EQ(asked[0].caption, "Warning");
    EXPECT_EQ(asked[3].kind, "open");
    EXPECT_EQ(asked[4].kind, "save");
    EXPECT_TRUE(ModalSeam::TakeQuestions().empty());
}
