// The four file dialogs (macro export and import, setup save and load) as a new user meets them:
// where each starts in both modes, what it suggests, and what a failed read or write says.
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AssignmentFlowFixture.h"
#include "mainwnd/KeyboardRecordFlows.h"
#include "platform/AppPaths.h"
#include "toolkit/RecentFolders.h"

namespace {

constexpr uint8_t kF1 = 0x3A;

enum class Dialog { Export, Import, SaveSetup, LoadSetup };
constexpr Dialog kDialogs[] = {Dialog::Export, Dialog::Import, Dialog::SaveSetup,
                               Dialog::LoadSetup};
const char* NameOf(Dialog d) {
    switch (d) {
        case Dialog::Export: return "export";
        case Dialog::Import: return "import";
        case Dialog::SaveSetup: return "save setup";
        case Dialog::LoadSetup: return "load setup";
    }
    return "";
}

class FileDialogTest : public AssignmentFlowTest {
protected:
    void SetUp() override {
        AssignmentFlowTest::SetUp();
        savedLayout_ = DecideAppPaths(CurrentAppPathsInput());
        savedHome_ = qgetenv("HOME");
        home = dir.filePath("home");
        program = dir.filePath("program");
        ASSERT_TRUE(QDir().mkpath(home + "/Documents"));
        ASSERT_TRUE(QDir().mkpath(program));
        qputenv("HOME", home.toUtf8());
    }
    void TearDown() override {
        app_paths_testing::Override(savedLayout_);
        RecentFolders::instance() = RecentFolders(RecentFolders::DefaultPath());
        qputenv("HOME", savedHome_);
        AssignmentFlowTest::TearDown();
    }

    // The program beside its files (portable) or installed with the user's files in the XDG
    // folders of the test's home; the record of last folders starts empty.
    void UseMode(bool portable) {
        AppPathsLayout layout;
        layout.portable = portable;
        const std::string p = program.toStdString(), h = home.toStdString();
        layout.resources = savedLayout_.resources;  // the picture's coordinates are read from there
        layout.config = portable ? p : h + "/.config/kbdconf";
        layout.data = portable ? p : h + "/.local/share/kbdconf";
        layout.state = portable ? p : h + "/.local/state/kbdconf";
        app_paths_testing::Override(layout);
        QFile::remove(QString::fromStdString(RecentFolders::DefaultPath()));
        RecentFolders::instance() = RecentFolders(RecentFolders::DefaultPath());
    }

    // Runs the dialog with fileName as the user's answer ("" cancels) and returns the question
    // it asked.
    ModalSeam::Question Ask(Dialog d, const QString& fileName = {}) {
        ModalSeam::TakeQuestions();
        ModalSeam::QueueFileName(fileName);
        if (d == Dialog::Export || d == Dialog::Import) {
            ClickKey(kF1, [d](MacroRecordDlg& dlg) {
                if (dlg.library().GroupCount() == 0) ClickIn(dlg, "groupAdd");
                QTest::mouseClick(dlg.groupList()->Row(0)->FindChild("group_name", "edit"),
                                  Qt::LeftButton);
                ClickIn(dlg, d == Dialog::Export ? "groupExport" : "groupImport");
                ClickIn(dlg, "btnCancel");
            });
        } else if (d == Dialog::SaveSetup) {
            window->record().SaveSetup();
        } else {
            window->record().LoadSetup();
        }
        Settle();  // a setup read is written to the keyboard, and its summary follows
        asked = ModalSeam::TakeQuestions();
        return asked.empty() ? ModalSeam::Question{} : asked.front();
    }
    QString LastMessage() const { return asked.size() > 1 ? asked.back().text : QString(); }

    static QString Suggested(Dialog d) {
        if (d == Dialog::Export) return "/Group 0.mcr";
        if (d == Dialog::SaveSetup)
            return "/kbdconf-setup-" + QDate::currentDate().toString(Qt::ISODate) + ".xml";
        return {};
    }
    static QString FileFor(Dialog d, const QString& folder) {
        return folder +
               (d == Dialog::Export || d == Dialog::Import ? "/mine.mcr" : "/mine-setup.xml");
    }
    static bool Writes(Dialog d) { return d == Dialog::Export || d == Dialog::SaveSetup; }

    QString home;
    QString program;
    std::vector<ModalSeam::Question> asked;

private:
    AppPathsLayout savedLayout_;
    QByteArray savedHome_;
};

TEST_F(FileDialogTest, EachDialogStartsInDocumentsThenWhereTheUserLastKeptSuchFiles) {
    for (bool portable : {true, false}) {
        UseMode(portable);
        Start();
        const QString keep = home + "/Keep";
        ASSERT_TRUE(QDir().mkpath(keep));
        // Export and import share the folder of macro files, save and load that of setups.
        for (auto [write, read] :
             {std::pair{Dialog::Export, Dialog::Import}, {Dialog::SaveSetup, Dialog::LoadSetup}}) {
            const std::string row =
                std::string(NameOf(write)) + (portable ? " portable" : " installed");
            // First: the Documents folder, with a name suggested where something is saved.
            EXPECT_EQ(Ask(write).start.toStdString(),
                      (home + "/Documents" + Suggested(write)).toStdString())
                << row;
            EXPECT_EQ(Ask(read).start.toStdString(), (home + "/Documents").toStdString()) << row;
            // A file written there: the next dialogs of that kind start in its folder.
            Ask(write, FileFor(write, keep));
            ASSERT_TRUE(QFile::exists(FileFor(write, keep))) << row << LastMessage().toStdString();
            EXPECT_EQ(Ask(write).start.toStdString(), (keep + Suggested(write)).toStdString())
                << row;
            EXPECT_EQ(Ask(read).start.toStdString(), keep.toStdString()) << row;
            // A file read elsewhere moves it too.
            const QString other = home + "/Other";
            ASSERT_TRUE(QDir().mkpath(other));
            QFile::remove(FileFor(read, other));
            ASSERT_TRUE(QFile::copy(FileFor(write, keep), FileFor(read, other)));
            Ask(read, FileFor(read, other));
            EXPECT_FALSE(LastMessage().contains("could not")) << row << LastMessage().toStdString();
            EXPECT_EQ(Ask(write).start.toStdString(), (other + Suggested(write)).toStdString())
                << row;
            ModalSeam::QueueAnswer(ModalSeam::IdOk);  // replace the file written before
            Ask(write, FileFor(write, keep));         // back to keep for what follows
        }
        // Kept for the next start, in the user's configuration of the mode.
        const QString kept =
            portable ? program + "/folders.xml" : home + "/.config/kbdconf/folders.xml";
        EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
        RecentFolders::instance() = RecentFolders(RecentFolders::DefaultPath());
        EXPECT_EQ(RecentFolders::instance().StartFolder(RecentFolders::Kind::Setups), keep);

        // A remembered folder that is gone, and no Documents: the home folder.
        ASSERT_TRUE(QDir(keep).removeRecursively());
        ASSERT_TRUE(QDir(home + "/Documents").removeRecursively());
        for (Dialog d : kDialogs)
            EXPECT_EQ(Ask(d).start.toStdString(), (home + Suggested(d)).toStdString()) << NameOf(d);
        ASSERT_TRUE(QDir().mkpath(home + "/Documents"));
        window.reset();
    }
}

TEST_F(FileDialogTest, TheSetupFilterOffersSetupsNotTheProgramsOwnFiles) {
    UseMode(false);
    Start();
    for (Dialog d : {Dialog::SaveSetup, Dialog::LoadSetup}) {
        const QStringList filters = Ask(d).text.split(";;");
        ASSERT_EQ(filters.size(), 2) << NameOf(d);
        EXPECT_EQ(filters[0], "Keyboard setups (kbdconf-setup-*.xml)");
        EXPECT_EQ(filters[1], "All files (*)");
        for (const char* own : {"config.xml", "keyboard.xml", "store.xml", "folders.xml"})
            EXPECT_FALSE(QDir::match(QStringLiteral("kbdconf-setup-*.xml"), own)) << own;
    }
}

// Every failed read or write names the file and says why; the old file stays as it was and the
// next dialog does not start in the folder that failed.
TEST_F(FileDialogTest, AFailedReadOrWriteNamesTheFileAndTheReason) {
    UseMode(false);
    Start();
    const QString aFile = home + "/plain";
    QFile plain(aFile);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString locked = home + "/locked";
    ASSERT_TRUE(QDir().mkpath(locked));
    struct Row {
        const char* what;
        QString folder;
        const char* reason;
    };
    std::vector<Row> rows = {
        {"missing folder", home + "/gone", "the folder or file does not exist"},
        {"a file for the folder", aFile, "a part of the path is not a folder"}};
    // root may write anywhere: the read-only row needs an ordinary user.
    if (geteuid() != 0) rows.push_back({"read-only folder", locked, "permission denied"});
    for (Dialog d : kDialogs) {
        const QString start = Ask(d).start;
        for (const Row& r : rows) {
            const QString path = FileFor(d, r.folder);
            if (QString(r.what) == "read-only folder") {
                QFile old(path);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("old");
                old.close();
                QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                if (!Writes(d)) QFile::setPermissions(path, QFileDevice::WriteOwner);
            }
            if (Writes(d) && QFile::exists(path))
                ModalSeam::QueueAnswer(ModalSeam::IdOk);  // replace the old file
            Ask(d, path);
            const QString verb = Writes(d) ? "written" : "read";
            const QString kind = d == Dialog::Export || d == Dialog::Import ? "The macro file "
                                                                            : "The keyboard setup ";
            EXPECT_EQ(LastMessage(), kind + path + " could not be " + verb + ": " + r.reason + ".")
                << NameOf(d) << ", " << r.what;
            EXPECT_EQ(Ask(d).start.toStdString(), start.toStdString())
                << NameOf(d) << ", " << r.what;
            if (QString(r.what) == "read-only folder") {
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                QFile old(path);
                ASSERT_TRUE(old.open(QIODevice::ReadOnly));
                EXPECT_EQ(old.readAll(), "old") << NameOf(d);
                QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
                QFile::remove(path);
            }
        }
    }
    // In Chinese too.
    UiLanguage::Install(SourceResources(), "lang_cn");
    Ask(Dialog::SaveSetup, FileFor(Dialog::SaveSetup, home + "/gone"));
    EXPECT_EQ(LastMessage(), QString::fromUtf8("无法写入键盘设置 %1：文件夹或文件不存在。")
                                 .arg(home + "/gone/mine-setup.xml"));
}

}  // namespace
