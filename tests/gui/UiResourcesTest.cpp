/*
 * Tests UiResources loading a resource folder, where an index maps "KIND:name" entries to files
 * regardless of case. An init file points at the string, colour and skin tables, and the skin's
 * style sheet is rewritten with colour values and resource paths. The tests also check the look
 * applied to the application and that the index matches the program's ResourceNames list. They
 * also check the error text for each broken folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include "GuiTestSupport.h"
#include "config/ResourceNames.h"
#include "toolkit/UiResources.h"

TEST(UiResources, LoadsTheFolderAndFindsEntriesWithoutRegardToCase) {
    const UiResources& r = SourceResources();
    ASSERT_TRUE(r.IsLoaded());
    // The same entry is found whatever the case of the name.
    EXPECT_EQ(r.Path("layout:xml_mainwnd"), r.Path("LAYOUT:XML_MAINWND"));
    EXPECT_TRUE(QFile::exists(r.Path("LAYOUT:XML_MAINWND")));
    // An entry not in the index gives an empty path.
    EXPECT_TRUE(r.Path("LAYOUT:nothing").isEmpty());
    EXPECT_EQ(r.InstanceName(), r.String("InstanceName"));
    EXPECT_FALSE(r.InstanceName().isEmpty());
    EXPECT_TRUE(r.Color("accent").isValid());
    // The style sheet has every colour name and resource reference resolved.
    EXPECT_FALSE(r.StyleSheet().contains('@'));
    EXPECT_FALSE(r.StyleSheet().contains("res("));
    // One icon a resource, however it is spelt: an SVG is parsed once.
    EXPECT_EQ(r.Icon("ICON:ICON_LOGO").cacheKey(), r.Icon("icon:icon_logo").cacheKey());
}

// The text every widget starts from is the application's font and palette, from the skin's base;
// the style sheet sets only what differs.
TEST(UiResources, TheSkinsBaseIsTheApplicationsFontAndTextColour) {
    const UiResources& r = SourceResources();
    // ApplyLook sets the application's font, palette and style sheet; the widgets below are
    // created afterwards so they take the new palette.
    r.ApplyLook(*qApp);
    const QFont font = QApplication::font();
    ASSERT_FALSE(font.families().isEmpty());
    EXPECT_EQ(font.families().first(), "DejaVu Sans");
    EXPECT_TRUE(font.families().contains("Noto Sans CJK SC"));
    EXPECT_EQ(font.pixelSize(), 13);
    QLabel label;
    EXPECT_EQ(label.palette().color(QPalette::WindowText), r.Color("text"));
    QLineEdit edit;
    // Disabled text in an edit keeps the skin's text colour.
    EXPECT_EQ(edit.palette().color(QPalette::Disabled, QPalette::Text), r.Color("text"));
    EXPECT_EQ(qApp->styleSheet(), r.StyleSheet());
    // No rule for every widget: the base look comes from the font and palette, not from a "*"
    // selector.
    EXPECT_FALSE(r.StyleSheet().contains("* {"));
}

TEST(UiResources, TheIndexMirrorsTheProgramsListAndEveryFileExists) {
    QStringList listed;
    // Checks the program's list against the index in both directions, then checks each file.
    for (const char* name : ResourceNames) {
        listed << QString::fromLatin1(name);
        EXPECT_TRUE(SourceResources().Has(name)) << name;
    }
    for (const QString& name : SourceResources().Names()) {
        EXPECT_TRUE(listed.contains(name, Qt::CaseInsensitive)) << name.toStdString();
        // The assignment dialog's layout is that window's own to supply.
        if (name == "LAYOUT:macro") continue;
        EXPECT_TRUE(QFile::exists(SourceResources().Path(name))) << name.toStdString();
        // Entries of these kinds must load as images, not merely exist.
        if (name.startsWith("main:") || name.startsWith("ICON:") || name.startsWith("kb_macro:")) {
            EXPECT_FALSE(QImage(SourceResources().Path(name)).isNull()) << name.toStdString();
        }
    }
}

TEST(UiResources, StringEntryZeroIsTheNameThatSortsFirst) {
    QTemporaryDir dir;
    WriteMinimalFolder(dir.path(), "");
    UiResources r;
    ASSERT_TRUE(r.Load(dir.path()));
    EXPECT_EQ(r.InstanceName(),
              "first");  // "Alpha" sorts before "zeta" (ordinal: upper case first)
    // "@string/zeta" expands to the value of the string zeta; text without the prefix comes back
    // unchanged.
    EXPECT_EQ(r.ExpandString("@string/zeta"), "z");
    EXPECT_EQ(r.ExpandString("plain.xml"), "plain.xml");
}

// The sheet's colour names and resource references: the longest colour name wins, a colour with
// alpha is written as rgba(), an unknown name is left as it is.
TEST(UiResources, TheStyleSheetResolvesColourNamesAndResourceReferences) {
    QTemporaryDir dir;
    WriteMinimalFolder(
        dir.path(),
        "<values><file name='color' path='color.xml'/><file name='skin' path='skin.xml'/></values>"
        "<main><file name='arrow_png' path='arrow.svg'/></main>");
    WriteFile(dir.path(), "init.xml",
              "<uidef><string src='values:string'/><color src='values:color'/><skin "
              "src='values:skin'/></uidef>");
    WriteFile(dir.path(), "color.xml",
              "<color><accent value='#102030'/><accent_dark value='#405060'/><glow "
              "value='#80ff0000'/></color>");
    WriteFile(dir.path(), "skin.xml",
              "<skin><style>a { color: @accent_dark; border: 1px solid @accent; background: @glow; "
              "x: @unknown; image: res(main:arrow_png); } b:hover{color:@accent}</style></skin>");
    UiResources r;
    ASSERT_TRUE(r.Load(dir.path()));
    // @accent_dark is replaced as a whole, not as @accent followed by "_dark". #80ff0000 has alpha
    // 0x80, so it becomes rgba(255, 0, 0, 128). @unknown stays as written, and res(main:arrow_png)
    // becomes url() of that entry's path.
    EXPECT_EQ(r.StyleSheet(),
              "a { color: #405060; border: 1px solid #102030; background: rgba(255, 0, 0, 128); "
              "x: @unknown; image: url(" +
                  r.Path("main:arrow_png") + "); } b:hover{color:#102030}");
}

TEST(UiResources, ABrokenFolderSaysWhatIsWrong) {
    struct Case {
        const char* what;
        QByteArray index;  // empty: no index at all
        QByteArray strings;
        const char* expected;
    };
    const Case cases[] = {
        {"no index", "", "", "missing"},
        {"damaged index", "<resource><UIDEF>", "", "damaged"},
        {"no definition", "<resource><LAYOUT><file name='a' path='a.ui'/></LAYOUT></resource>", "",
         "uidef"},
        {"empty string table",
         "<resource><UIDEF><file name='XML_INIT' path='init.xml'/></UIDEF><values><file "
         "name='string' "
         "path='string.xml'/></values></resource>",
         "<string/>", "first entry"},
    };
    // Each case uses a fresh folder, so no file from an earlier case is left behind.
    for (const Case& c : cases) {
        QTemporaryDir dir;
        if (!c.index.isEmpty()) WriteFile(dir.path(), "uires.idx", c.index);
        // init.xml is always written, so only the index and the string table vary between cases.
        WriteFile(dir.path(), "init.xml", "<uidef><string src='values:string'/></uidef>");
        if (!c.strings.isEmpty()) WriteFile(dir.path(), "string.xml", c.strings);
        UiResources r;
        QString error;
        EXPECT_FALSE(r.Load(dir.path(), &error)) << c.what;
        EXPECT_TRUE(error.contains(c.expected, Qt::CaseInsensitive))
            << c.what << ": " << error.toStdString();
        // A failed load must leave the object marked as not loaded.
        EXPECT_FALSE(r.IsLoaded());
    }
}
