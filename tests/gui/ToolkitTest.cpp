/*
 * Tests the GUI toolkit layer: loading a resource folder and resolving its style sheet, widget ids
 * and lookups, the event hub, check groups, the layout loader and deferred includes, menus,
 * translation, the modal-dialog seam, and that the 1x keyboard images still match the 2x ones.
 * Most tests read the source tree's folder through SourceResources(). Others build a small folder
 * in a temporary directory with WriteMinimalFolder and WriteFile, then call Load. Widgets are made
 * with Add and named first, and WidgetTree::AssignIds gives them ids that later lookups and events
 * depend on. Class registration, the installed language, the application look and the modal seam's
 * queues are process-wide, so one test can see another's changes.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <pugixml.hpp>

#include "GuiTestSupport.h"
#include "app/ResourceNames.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/FactoryReset.h"
#include "ui/CheckGroup.h"
#include "ui/ModalSeam.h"
#include "ui/UiEventHub.h"
#include "ui/UiHost.h"
#include "ui/UiLanguage.h"
#include "ui/UiLoader.h"
#include "ui/UiMenu.h"
#include "ui/UiResources.h"
#include "ui/WidgetTree.h"
#include "ui/XmlTranslator.h"

namespace {

// Makes a T owned by parent and gives it the object name that WidgetTree looks ids up by. It joins
// the parent's layout only when the parent has one, so under a parent without a layout the widget
// is just a child.
template <class T>
T* Add(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(name);
    if (parent->layout()) parent->layout()->addWidget(w);
    return w;
}

}  // namespace

// ---- resources

TEST(UiResources, LoadsTheFolderAndFindsEntriesWithoutRegardToCase) {
    // Shared resources from the source folder; each test here only reads them, except ApplyLook,
    // which changes the application.
    const UiResources& r = SourceResources();
    ASSERT_TRUE(r.IsLoaded());
    // Names compare case-insensitively, and a name that is not in the index gives an empty path
    // rather than an error.
    EXPECT_EQ(r.Path("layout:xml_mainwnd"), r.Path("LAYOUT:XML_MAINWND"));
    EXPECT_TRUE(QFile::exists(r.Path("LAYOUT:XML_MAINWND")));
    EXPECT_TRUE(r.Path("LAYOUT:nothing").isEmpty());
    // The instance name is the string entry of that name, so the two must agree.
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
    // ApplyLook changes the font, palette and style sheet of the whole application, so every later
    // test in the process runs with this look.
    r.ApplyLook(*qApp);
    const QFont font = QApplication::font();
    ASSERT_FALSE(font.families().isEmpty());
    EXPECT_EQ(font.families().first(), "DejaVu Sans");
    EXPECT_TRUE(font.families().contains("Noto Sans CJK SC"));
    EXPECT_EQ(font.pixelSize(), 13);
    QLabel label;
    EXPECT_EQ(label.palette().color(QPalette::WindowText), r.Color("text"));
    QLineEdit edit;
    // The disabled group of the palette also carries the skin's text colour, so a disabled field
    // is not greyed by the palette; only a :disabled rule in the sheet could change it.
    EXPECT_EQ(edit.palette().color(QPalette::Disabled, QPalette::Text), r.Color("text"));
    EXPECT_EQ(qApp->styleSheet(), r.StyleSheet());
    // No universal rule in the sheet, so the base font and colour come only from the palette and
    // font set above.
    EXPECT_FALSE(r.StyleSheet().contains("* {"));
}

// Checks in both directions: every name the program lists is in the index, and every index entry
// is listed (ignoring case), has its file, and, for image entries, decodes as an image.
TEST(UiResources, TheIndexMirrorsTheProgramsListAndEveryFileExists) {
    QStringList listed;
    for (const char* name : ResourceNames) {
        listed << QString::fromLatin1(name);
        EXPECT_TRUE(SourceResources().Has(name)) << name;
    }
    for (const QString& name : SourceResources().Names()) {
        EXPECT_TRUE(listed.contains(name, Qt::CaseInsensitive)) << name.toStdString();
        // The assignment dialog's layout is that window's own to supply.
        if (name == "LAYOUT:macro") continue;
        EXPECT_TRUE(QFile::exists(SourceResources().Path(name))) << name.toStdString();
        // Entries with these prefixes are pictures; a null QImage means the file is missing or
        // unreadable as an image.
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
    EXPECT_EQ(r.InstanceName(), "first");  // "Alpha" sorts before "zeta" (ordinal: upper case first)
    // @string/name expands to that entry's value; text without the prefix comes back unchanged.
    EXPECT_EQ(r.ExpandString("@string/zeta"), "z");
    EXPECT_EQ(r.ExpandString("plain.xml"), "plain.xml");
}

// The sheet's colour names and resource references: the longest colour name wins, a colour with
// alpha is written as rgba(), an unknown name is left as it is.
TEST(UiResources, TheStyleSheetResolvesColourNamesAndResourceReferences) {
    QTemporaryDir dir;
    // A folder with a colour table, a skin and one image entry, enough for the sheet to hold every
    // kind of reference.
    WriteMinimalFolder(dir.path(),
                       "<values><file name='color' path='color.xml'/><file name='skin' path='skin.xml'/></values>"
                       "<main><file name='arrow_png' path='arrow.svg'/></main>");
    WriteFile(dir.path(), "init.xml",
              "<uidef><string src='values:string'/><color src='values:color'/><skin src='values:skin'/></uidef>");
    // accent_dark begins with accent, so a shorter-first match would turn @accent_dark into
    // #102030 followed by "_dark"; the expected #405060 shows the longest name was taken. glow,
    // written #AARRGGBB, has alpha 0x80 = 128 and becomes rgba(255, 0, 0, 128).
    WriteFile(dir.path(), "color.xml",
              "<color><accent value='#102030'/><accent_dark value='#405060'/><glow value='#80ff0000'/></color>");
    WriteFile(dir.path(), "skin.xml",
              "<skin><style>a { color: @accent_dark; border: 1px solid @accent; background: @glow; "
              "x: @unknown; image: res(main:arrow_png); } b:hover{color:@accent}</style></skin>");
    UiResources r;
    ASSERT_TRUE(r.Load(dir.path()));
    // res(main:arrow_png) becomes url() around that entry's full path, while @unknown stays as
    // written.
    EXPECT_EQ(r.StyleSheet(), "a { color: #405060; border: 1px solid #102030; background: rgba(255, 0, 0, 128); "
                              "x: @unknown; image: url(" + r.Path("main:arrow_png") + "); } b:hover{color:#102030}");
}

// Each case breaks the folder in one way, and the error text must name the fault with the expected
// word; after a failed Load the object still reports not loaded.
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
        {"no definition", "<resource><LAYOUT><file name='a' path='a.ui'/></LAYOUT></resource>", "", "uidef"},
        {"empty string table",
         "<resource><UIDEF><file name='XML_INIT' path='init.xml'/></UIDEF><values><file name='string' "
         "path='string.xml'/></values></resource>",
         "<string/>", "first entry"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // An empty index field means no uires.idx is written at all, which gives the "missing"
        // case.
        if (!c.index.isEmpty()) WriteFile(dir.path(), "uires.idx", c.index);
        // init.xml is written in every case, so only the index and the string table differ between
        // cases.
        WriteFile(dir.path(), "init.xml", "<uidef><string src='values:string'/></uidef>");
        if (!c.strings.isEmpty()) WriteFile(dir.path(), "string.xml", c.strings);
        UiResources r;
        QString error;
        EXPECT_FALSE(r.Load(dir.path(), &error)) << c.what;
        EXPECT_TRUE(error.contains(c.expected, Qt::CaseInsensitive)) << c.what << ": " << error.toStdString();
        EXPECT_FALSE(r.IsLoaded());
    }
}

// ---- lookups

TEST(WidgetTree, IdsComeFromTheExplicitPropertyOrTheNamedIdTable) {
    QWidget root;
    // The widgets sit two levels below root, so AssignIds and the finders must walk all
    // descendants, not just direct children.
    auto* deep = new QWidget(new QWidget(&root));
    auto* combo = Add<QComboBox>(deep, "cmb_profile");
    auto* tray = Add<QWidget>(deep, "");
    // The tray has no name, so its id comes only from the explicit "id" property.
    tray->setProperty("id", 110);
    auto* nameless = Add<QPushButton>(deep, "not_in_table");
    WidgetTree::AssignIds(&root);
    // cmb_profile's id comes from the named id table; a name missing from that table, like
    // not_in_table, gets 0.
    EXPECT_EQ(WidgetTree::Id(combo), 65542);
    EXPECT_EQ(WidgetTree::Id(tray), 110);
    EXPECT_EQ(WidgetTree::Id(nameless), 0);

    // The third argument filters by class, using the toolkit's names or Qt's; a name that matches
    // under a class that does not fit gives nullptr.
    EXPECT_EQ(WidgetTree::FindByName(&root, "cmb_profile", "combobox"), combo);
    EXPECT_EQ(WidgetTree::FindByName(&root, "cmb_profile", "window"), combo);  // a base class
    EXPECT_EQ(WidgetTree::FindByName(&root, "cmb_profile", "sliderbar"), nullptr);
    EXPECT_EQ(WidgetTree::FindById(&root, 110, "window"), tray);
    EXPECT_EQ(WidgetTree::FindById(&root, 65542, "QComboBox"), combo);  // Qt's spelling works too
    EXPECT_EQ(WidgetTree::FindByName(&root, "absent"), nullptr);
}

TEST(WidgetTree, AnIdEndsWithItsWidget) {
    QWidget root;
    auto* gone = new QWidget(&root);
    WidgetTree::SetId(gone, 110);
    WidgetTree::SetId(gone, 111);  // a second id replaces the first
    EXPECT_EQ(WidgetTree::FindById(&root, 111), gone);
    // Only the address is kept, to ask for its id after the delete; it is never dereferenced.
    const QObject* address = gone;
    delete gone;
    // Whatever is made at the same address later starts without an id.
    EXPECT_EQ(WidgetTree::Id(address), 0);
    EXPECT_EQ(WidgetTree::FindById(&root, 111), nullptr);
}

// ---- events

class EventHubTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The layout makes Add place each widget inside root.
        root.setLayout(new QVBoxLayout);
        button = Add<QPushButton>(&root, "btn_more");
        slider = Add<QSlider>(&root, "bar_speed");
        slider->setRange(0, 3);
        // A range of 0..3 with the default step of 1 means one Right key from 1 lands on 2.
        slider->setOrientation(Qt::Horizontal);
        combo = Add<QComboBox>(&root, "cmb_led_mode");
        combo->addItems({"a", "b", "c"});
        // Ids are assigned before Attach, so every event the hub raises already carries the
        // sender's id.
        WidgetTree::AssignIds(&root);
        // The hook records each event that reaches it and returns true to mark it handled.
        hub.SetHook([this](UiEvent& e) {
            seen.push_back(e);
            return true;
        });
        hub.Attach(&root);
        // Shown, so that focus and the simulated mouse and key input reach the widgets.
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
    // 65537 is the named id table's id for btn_more.
    EXPECT_EQ(seen[0].senderId, 65537);
    EXPECT_EQ(seen[0].sender, button);
}

TEST_F(EventHubTest, ASubscriptionThatHandlesTheEventKeepsItFromTheHook) {
    int calls = 0;
    // The handler returns true on the first call only (calls becomes 1), then false. True keeps
    // the click from the hook; false passes it on, so the hook sees just the second click.
    hub.Subscribe(button, EventCmd, [&](UiEvent&) { return ++calls == 1; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(seen.empty());
    QTest::mouseClick(button, Qt::LeftButton);  // now the subscription declines
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(EventHubTest, OnlyTheUserMovesASlider) {
    // A value set from code raises no event; only user input such as the key press below does.
    slider->setValue(1);
    EXPECT_TRUE(seen.empty());
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, EventSliderPos);
    EXPECT_EQ(seen[0].value, 2);
    EXPECT_EQ(slider->value(), 2);
}

TEST_F(EventHubTest, ComboChangesFromCodeAreSilentUnlessAskedToNotify) {
    combo->setCurrentIndex(1);
    // Flushes any queued signals, so a notification caused by setCurrentIndex would already show
    // in seen.
    QApplication::processEvents();
    UiEventHub::SelectComboItem(combo, 2, false);
    EXPECT_TRUE(seen.empty());
    // The combo already shows item 2, so even with notify set nothing is reported.
    UiEventHub::SelectComboItem(combo, 2, true);  // no change: nothing to report
    EXPECT_TRUE(seen.empty());
    UiEventHub::SelectComboItem(combo, 0, true);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, EventCBSelChange);
    EXPECT_EQ(seen[0].value, 0);

    combo->setFocus();
    // From index 0, Down picks item 1, and a pick by the user is always reported.
    QTest::keyClick(combo, Qt::Key_Down);  // a pick by the user
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].value, 1);
}

// ---- check groups

TEST(CheckGroup, BuildsFromIdsAndChecksOnlyOneMemberEvenOfARadioRow) {
    QWidget root;
    root.setLayout(new QVBoxLayout);
    // bar_color0 is never in the id list; it shares the parent, and so the auto-exclusivity, of
    // the three members.
    auto* first = Add<QRadioButton>(&root, "bar_color0");
    std::vector<QRadioButton*> row;
    for (const char* n : {"bar_color1", "bar_color2", "bar_color3"}) row.push_back(Add<QRadioButton>(&root, n));
    WidgetTree::AssignIds(&root);
    // Checked before the group is built; the next lines show that building unchecks it.
    row[1]->setChecked(true);

    // The three known ids map, in list order, to bar_color1..bar_color3, so group index 2 is
    // row[2].
    CheckGroup g = BuildCheckGroup(&root, {65597, 12345, 65598, 65599});
    ASSERT_EQ(g.size(), 3);  // the unknown id is skipped
    EXPECT_EQ(g.CheckedIndex(), -1);  // members start unchecked
    g.CheckOnly(2);
    EXPECT_EQ(g.CheckedIndex(), 2);
    EXPECT_TRUE(row[2]->isChecked());
    g.CheckOnly(-1);  // auto-exclusive radio buttons can still be emptied
    EXPECT_EQ(g.CheckedIndex(), -1);
    // An index outside 0..size-1 leaves every member unchecked.
    g.CheckOnly(7);
    EXPECT_EQ(g.CheckedIndex(), -1);
    first->setChecked(true);  // the row's first button is no member
    EXPECT_EQ(g.CheckedIndex(), -1);
    // All four radio buttons share one parent, so checking row[0] clears first through Qt's
    // auto-exclusivity.
    g.CheckOnly(0);
    EXPECT_FALSE(first->isChecked());
}

// ---- loader

TEST(UiLoader, BuildsRegisteredClassesNestedLayoutsAndRunsAttributeHooksOnce) {
    QTemporaryDir dir;
    // outer pulls in inner through its "include" property and uses the custom class testpicture;
    // loop includes itself.
    WriteMinimalFolder(dir.path(),
                       "<LAYOUT><file name='outer' path='outer.ui'/><file name='inner' path='inner.ui'/>"
                       "<file name='loop' path='loop.ui'/></LAYOUT>");
    WriteFile(dir.path(), "outer.ui",
              "<ui version='4.0'><class>outer</class><widget class='QWidget' name='outer'>"
              "<layout class='QVBoxLayout' name='l'><item><widget class='QWidget' name='holder'>"
              "<property name='include' stdset='0'><string>LAYOUT:inner</string></property></widget></item>"
              "<item><widget class='testpicture' name='img_keyboard'><property name='crdxml' stdset='0'>"
              "<string>keys.xml</string></property></widget></item></layout></widget>"
              "<customwidgets><customwidget><class>testpicture</class><extends>QWidget</extends></customwidget>"
              "</customwidgets></ui>");
    WriteFile(dir.path(), "inner.ui",
              "<ui version='4.0'><class>inner</class><widget class='QWidget' name='inner'>"
              "<layout class='QVBoxLayout' name='l2'><item><widget class='QSlider' name='bar_speed'/></item>"
              "</layout></widget></ui>");
    WriteFile(dir.path(), "loop.ui",
              "<ui version='4.0'><class>loop</class><widget class='QWidget' name='loop'>"
              "<layout class='QVBoxLayout' name='l3'><item><widget class='QWidget' name='again'>"
              "<property name='include' stdset='0'><string>LAYOUT:loop</string></property></widget></item>"
              "</layout></widget></ui>");
    UiResources r;
    ASSERT_TRUE(r.Load(dir.path()));

    // Static, so the hook lambda can reach them without capturing anything.
    static int hookRuns = 0;
    static QString seenFile;
    // Registered as "TestPicture" while the .ui file writes "testpicture"; the next line shows
    // that class names clash regardless of case, and that a second registration is refused.
    UiLoader::RegisterClass("TestPicture", [](QWidget* p) { return new QLabel(p); },
                            [](QWidget* w, const UiResources&) {
                                ++hookRuns;
                                seenFile = w->property("crdxml").toString();
                            });
    EXPECT_FALSE(UiLoader::RegisterClass("testpicture", [](QWidget* p) { return new QWidget(p); }));

    UiLoader loader(r);
    QWidget parent;
    QString error;
    QWidget* outer = loader.LoadLayout("outer", &parent, &error);
    ASSERT_NE(outer, nullptr) << error.toStdString();
    // Built by the registered factory, hence found as a QLabel and not as a plain QWidget.
    EXPECT_TRUE(WidgetTree::FindByName(outer, "img_keyboard", "QLabel"));  // the registered class
    EXPECT_EQ(hookRuns, 1);
    EXPECT_EQ(seenFile, "keys.xml");
    QWidget* slider = WidgetTree::FindByName(outer, "bar_speed", "sliderbar");
    ASSERT_TRUE(slider);
    // A widget from the included layout still gets its table id, so ids are assigned across
    // includes.
    EXPECT_EQ(WidgetTree::Id(slider), 65591);

    EXPECT_EQ(loader.LoadLayout("absent", &parent, &error), nullptr);
    // The error names the full resource, type prefix included.
    EXPECT_TRUE(error.contains("LAYOUT:absent"));

    EXPECT_EQ(loader.LoadLayout("loop", &parent, &error), nullptr);
    // A layout that includes itself is reported, not expanded without end.
    EXPECT_TRUE(error.contains("includes itself"));
}

TEST(UiHost, ADeferredIncludeIsLoadedWhenAskedWithIdsAndEvents) {
    QTemporaryDir dir;
    WriteMinimalFolder(dir.path(),
                       "<LAYOUT><file name='outer' path='outer.ui'/><file name='inner' path='inner.ui'/></LAYOUT>");
    // deferred=true leaves the holder empty when the outer layout loads.
    WriteFile(dir.path(), "outer.ui",
              "<ui version='4.0'><class>outer</class><widget class='QWidget' name='outer'>"
              "<layout class='QVBoxLayout' name='l'><item><widget class='QWidget' name='holder'>"
              "<property name='include' stdset='0'><string>LAYOUT:inner</string></property>"
              "<property name='deferred' stdset='0'><bool>true</bool></property></widget></item>"
              "</layout></widget></ui>");
    WriteFile(dir.path(), "inner.ui",
              "<ui version='4.0'><class>inner</class><widget class='QWidget' name='inner'>"
              "<layout class='QVBoxLayout' name='l2'><item><widget class='QRadioButton' name='bar_color3'/></item>"
              "</layout></widget></ui>");
    UiResources r;
    ASSERT_TRUE(r.Load(dir.path()));
    QWidget window;
    UiHost host(&window);
    std::vector<int> commands;
    // The hook records the sender id of each command event.
    ASSERT_TRUE(host.Load(r, "outer", [&commands](UiEvent& e) {
        if (e.id == EventCmd) commands.push_back(e.senderId);
        return true;
    }));
    QWidget* holder = host.FindByName("holder");
    ASSERT_TRUE(holder);
    EXPECT_EQ(host.FindByName("bar_color3"), nullptr);

    QString error;
    ASSERT_TRUE(host.LoadDeferred(holder, &error)) << error.toStdString();
    // 65599 is bar_color3's table id; finding it proves the deferred content got ids.
    auto* swatch = qobject_cast<QRadioButton*>(host.FindById(65599, "radio"));
    ASSERT_TRUE(swatch);
    EXPECT_TRUE(holder->isAncestorOf(swatch));
    // The click reaches the hook, so the deferred content is also attached to the event hub.
    swatch->click();
    EXPECT_EQ(commands, std::vector<int>{65599});
    // A second call for the same holder succeeds without loading the layout again.
    EXPECT_TRUE(host.LoadDeferred(holder));  // once only
    EXPECT_EQ(holder->findChildren<QRadioButton*>().size(), 1);

    // A holder whose layout is missing says so.
    QWidget stray(&window);
    // The include is set by hand on a widget the loader never built.
    stray.setProperty("include", "LAYOUT:absent");
    EXPECT_FALSE(host.LoadDeferred(&stray, &error));
    EXPECT_TRUE(error.contains("LAYOUT:absent"));
}

// ---- menus

TEST(UiMenu, NamedItemsRaiseCommandsAndNumberedItemsReportTheirId) {
    QWidget owner;
    UiEventHub hub;
    std::vector<QString> names;
    hub.SetHook([&](UiEvent& e) {
        names.push_back(e.senderName);
        return true;
    });
    std::vector<int> ids;
    // Named items go to the hub as commands; numbered items go to the id callback.
    QMenu* menu = UiMenu::Load(SourceResources(), "smenuex:menu_more", &owner, [&](int id) { ids.push_back(id); }, &hub);
    ASSERT_TRUE(menu);
    std::vector<QAction*> all;
    // Flattens the menu tree into its leaf actions, descending into submenus and skipping
    // separators.
    std::function<void(QMenu*)> collect = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu()) collect(a->menu());
            else if (!a->isSeparator()) all.push_back(a);
        }
    };
    collect(menu);
    for (QAction* a : all) a->trigger();
    // Named items reach the hook in menu order, with the item name as the sender's name.
    EXPECT_EQ(names, (std::vector<QString>{"zh_cn", "jp", "save_setup", "load_setup", "about"}));
    EXPECT_EQ(ids, (std::vector<int>{1, 6}));

    EXPECT_EQ(UiMenu::Load(SourceResources(), "smenuex:absent", &owner, {}, &hub), nullptr);
    // A resource that exists but is not a menu is refused as well.
    EXPECT_EQ(UiMenu::Load(SourceResources(), "values:color", &owner, {}, &hub), nullptr);  // not a menu
}

// ---- translation

TEST(UiLanguage, SwitchingRetranslatesLayoutsAndCodeTextsAtOnce) {
    UiLoader loader(SourceResources());
    QWidget window;
    QWidget* led = loader.LoadLayout("ledmode", &window);
    ASSERT_TRUE(led);
    // "text" is the class filter that matches the QLabel.
    auto* label = qobject_cast<QLabel*>(WidgetTree::FindByName(led, "bar_speed_parent_label", "text"));
    auto* modes = qobject_cast<QComboBox*>(WidgetTree::FindByName(led, "cmb_led_mode", "combobox"));
    ASSERT_TRUE(label && modes);
    QLabel status(&window);
    // A text set through SetText is remembered, so Retranslate can update a widget built in code.
    UiLanguage::SetText(&status, "Connected");

    ASSERT_TRUE(UiLanguage::Install(SourceResources(), "lang_cn"));
    // Install alone changes no widget; Retranslate applies the language to the window's whole
    // tree.
    UiLanguage::Retranslate(&window);
    EXPECT_EQ(UiLanguage::Current(), "cn");
    EXPECT_EQ(label->text(), QString::fromUtf8("速度"));
    EXPECT_EQ(modes->itemText(4), QString::fromUtf8("呼吸"));
    EXPECT_EQ(status.text(), QString::fromUtf8("已连接"));

    // An unknown language fails and leaves the installed one in place.
    EXPECT_FALSE(UiLanguage::Install(SourceResources(), "lang_xx"));  // nothing changes
    EXPECT_EQ(UiLanguage::Current(), "cn");

    // Switching back to English restores the source texts, the code-set status included.
    ASSERT_TRUE(UiLanguage::Install(SourceResources(), "lang_en"));
    UiLanguage::Retranslate(&window);
    EXPECT_EQ(label->text(), "Speed");
    EXPECT_EQ(modes->itemText(4), "Breathing");
    EXPECT_EQ(status.text(), "Connected");
}

TEST(UiLanguage, EveryTextOfTheLayoutsAndMenusHasAChineseTranslation) {
    pugi::xml_document doc;
    ASSERT_TRUE(SourceResources().LoadXml("translator:lang_cn", doc));
    XmlTranslator cn;
    ASSERT_TRUE(cn.LoadFrom(doc.child("language")));
    // Texts the code shows.
    for (const char* text : {"Connected", "Disconnected", "Warning", "Failed to open USB",
                             "Failed to start the upgrade exe", kFactoryResetQuestion, kNoSlotMessage})
        EXPECT_FALSE(cn.translate("kbdconf", text).isEmpty()) << text;
    const char* resources[] = {"LAYOUT:XML_MAINWND", "LAYOUT:ledmode", "LAYOUT:ledcolours", "LAYOUT:macro", "LAYOUT:SYS_XML_MSGBOX", "SMENUEX:menu_more",
                               "SMENU:menu_tray"};
    for (const char* name : resources) {
        pugi::xml_document file;
        ASSERT_TRUE(SourceResources().LoadXml(name, file)) << name;
        // Layout strings not marked notr, and menu item texts; language names stay as written.
        // Layout properties for the code (stdset="0") are all notr.
        for (const pugi::xpath_node& n : file.select_nodes("//string[not(@notr='true')] | //item[not(@name)] | //menu[@text]")) {
            const pugi::xml_node node = n.node();
            // A menu's text is its text attribute; every other node's text is its content.
            std::string text = std::string_view(node.name()) == "menu" ? node.attribute("text").value() : node.text().get();
            while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
            while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(0, 1);
            // Whitespace-only nodes have nothing to translate.
            if (text.empty()) continue;
            // Layout and menu texts are looked up with an empty context, and an empty result means
            // no translation.
            EXPECT_FALSE(cn.translate("", text.c_str()).isEmpty()) << name << ": " << text;
        }
    }
}

// ---- modal seam

TEST(ModalSeam, ScriptedQuestionsAreRecordedAndAnsweredInOrder) {
    // Clears answers and recorded questions left over from earlier use of the seam.
    ModalSeam::Reset();
    ModalSeam::QueueAnswer(ModalSeam::IdOk);
    ModalSeam::QueueFileName("/tmp/a.mcr");
    EXPECT_EQ(ModalSeam::MessageBox(nullptr, "Sure?", "Warning", ModalSeam::Buttons::OkCancel), ModalSeam::IdOk);
    // The queue holds no more answers, so an OK/Cancel box gets IdCancel.
    EXPECT_EQ(ModalSeam::MessageBox(nullptr, "Again?", "Warning", ModalSeam::Buttons::OkCancel), ModalSeam::IdCancel);
    // An OK-only box answers IdOk even with nothing queued.
    EXPECT_EQ(ModalSeam::MessageBox(nullptr, "Note", "Warning", ModalSeam::Buttons::Ok), ModalSeam::IdOk);
    EXPECT_EQ(ModalSeam::OpenFileName(nullptr, "Import", "*.mcr"), "/tmp/a.mcr");
    // With no file name queued, the save dialog returns an empty string.
    EXPECT_EQ(ModalSeam::SaveFileName(nullptr, "Export", "*.mcr", "mcr"), "");
    const auto asked = ModalSeam::TakeQuestions();
    // All five calls were recorded, the file dialogs included, with kind "open" or "save".
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].text, "Sure?");
    EXPECT_EQ(asked[0].caption, "Warning");
    EXPECT_EQ(asked[3].kind, "open");
    EXPECT_EQ(asked[4].kind, "save");
    // TakeQuestions hands over the record and empties it.
    EXPECT_TRUE(ModalSeam::TakeQuestions().empty());
}

// The 1x keyboard images are drawn by the same tool from the same coordinate file as the 2x
// ones; they must still show the same picture (a redraw of one set without the other fails).
TEST(KeyboardImages1x, MatchTheirHighDensityOriginals) {
    const QString folder = QStringLiteral(KBDCONF_SOURCE_DIR "/res/uires/image/keyboard/");
    for (const char* name : {"keyboard_normal.png", "keyboard_floating.png", "keyboard_checked.png",
                             "keyboard_pressed.png"}) {
        const QImage high = QImage(folder + name).convertToFormat(QImage::Format_ARGB32);
        const QImage single = QImage(folder + "1x/" + name).convertToFormat(QImage::Format_ARGB32);
        // QSize / 2 halves both sides, so each 1x image must be exactly half the 2x one in width
        // and height.
        ASSERT_EQ(single.size(), high.size() / 2) << name;
        // The 2x image scaled down smoothly is the reference each 1x pixel is compared with.
        const QImage reduced = high.scaled(single.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double difference = 0;
        for (int y = 0; y < single.height(); ++y)
            for (int x = 0; x < single.width(); ++x) {
                const QRgb a = single.pixel(x, y), b = reduced.pixel(x, y);
                // Sums the absolute difference of all four channels, each 0..255, pixel by pixel.
                difference += std::abs(qAlpha(a) - qAlpha(b)) + std::abs(qRed(a) - qRed(b)) +
                              std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        // The mean difference per channel value: for a 100x50 image that is 20000 values, so a
        // total of 30000 gives 1.5 and passes.
        const double perChannel = difference / (single.width() * single.height() * 4.0);
        EXPECT_LT(perChannel, 2.0) << name;  // redrawn alike: under 1; one redrawn alone: 4 and more
    }
}
