/*
 * Tests UiLoader building named layouts from a resource folder, and UiHost loading a deferred
 * include on demand. A layout refers to another through a dynamic "include" property holding a
 * resource name, and the loader builds it in place. The loader rejects a layout that includes
 * itself and reports names it cannot find. A class registered with UiLoader::RegisterClass takes
 * the place of a customwidgets entry of the same name, whatever its case, and its hook runs once
 * per widget, after the widget's properties are set.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>

#include "GuiTestSupport.h"
#include "toolkit/UiEvent.h"
#include "toolkit/UiHost.h"
#include "toolkit/UiLoader.h"
#include "toolkit/UiResources.h"
#include "toolkit/WidgetTree.h"

TEST(UiLoader, BuildsRegisteredClassesNestedLayoutsAndRunsAttributeHooksOnce) {
    QTemporaryDir dir;
    WriteMinimalFolder(
        dir.path(),
        "<LAYOUT><file name='outer' path='outer.ui'/><file name='inner' path='inner.ui'/>"
        "<file name='loop' path='loop.ui'/></LAYOUT>");
    WriteFile(
        dir.path(), "outer.ui",
        "<ui version='4.0'><class>outer</class><widget class='QWidget' name='outer'>"
        "<layout class='QVBoxLayout' name='l'><item><widget class='QWidget' name='holder'>"
        "<property name='include' "
        "stdset='0'><string>LAYOUT:inner</string></property></widget></item>"
        "<item><widget class='testpicture' name='img_keyboard'><property name='crdxml' stdset='0'>"
        "<string>keys.xml</string></property></widget></item></layout></widget>"
        "<customwidgets><customwidget><class>testpicture</class><extends>QWidget</extends></"
        "customwidget>"
        "</customwidgets></ui>");
    WriteFile(dir.path(), "inner.ui",
              "<ui version='4.0'><class>inner</class><widget class='QWidget' name='inner'>"
              "<layout class='QVBoxLayout' name='l2'><item><widget class='QSlider' "
              "name='bar_speed'/></item>"
              "</layout></widget></ui>");
    // loop.ui includes LAYOUT:loop, its own layout, which must be refused.
    WriteFile(dir.path(), "loop.ui",
              "<ui version='4.0'><class>loop</class><widget class='QWidget' name='loop'>"
              "<layout class='QVBoxLayout' name='l3'><item><widget class='QWidget' name='again'>"
              "<property name='include' "
              "stdset='0'><string>LAYOUT:loop</string></property></widget></item>"
              "</layout></widget></ui>");
    UiResources r;
    ASSERT_TRUE(r.Load(dir.path()));

    // These are static so the capture-less hook lambda can write to them.
    static int hookRuns = 0;
    static QString seenFile;
    // The registered name "TestPicture" differs in case from the customwidgets class
    // "testpicture", yet it is used, so names are matched without regard to case.
    UiLoader::RegisterClass(
        "TestPicture", [](QWidget* p) { return new QLabel(p); },
        [](QWidget* w, const UiResources&) {
            ++hookRuns;
            seenFile = w->property("crdxml").toString();
        });
    // A second registration under the same name, in another case, is refused.
    EXPECT_FALSE(UiLoader::RegisterClass("testpicture", [](QWidget* p) { return new QWidget(p); }));

    UiLoader loader(r);
    QWidget parent;
    QString error;
    QWidget* outer = loader.LoadLayout("outer", &parent, &error);
    ASSERT_NE(outer, nullptr) << error.toStdString();
    // The widget is found as QLabel, the registered factory's class, and not as the QWidget the
    // customwidgets entry extends.
    EXPECT_TRUE(WidgetTree::FindByName(outer, "img_keyboard", "QLabel"));  // the registered class
    // The hook ran once and read crdxml, so it runs after the widget's properties are set.
    EXPECT_EQ(hookRuns, 1);
    EXPECT_EQ(seenFile, "keys.xml");
    // bar_speed comes from inner.ui, so the include was built inside outer's tree.
    QWidget* slider = WidgetTree::FindByName(outer, "bar_speed", "sliderbar");
    ASSERT_TRUE(slider);
    // The slider from the included layout gets an id in the same tree as outer's widgets.
    EXPECT_EQ(WidgetTree::Id(slider), 65591);

    EXPECT_EQ(loader.LoadLayout("absent", &parent, &error), nullptr);
    EXPECT_TRUE(error.contains("LAYOUT:absent"));

    // Building loop is refused with "includes itself" rather than recursing without end.
    EXPECT_EQ(loader.LoadLayout("loop", &parent, &error), nullptr);
    EXPECT_TRUE(error.contains("includes itself"));
}

// Checks that a holder marked deferred stays empty when the layout loads. LoadDeferred then builds
// it, gives the new widgets ids, and sends their events to the handler given to Load.
TEST(UiHost, ADeferredIncludeIsLoadedWhenAskedWithIdsAndEvents) {
    QTemporaryDir dir;
    WriteMinimalFolder(dir.path(),
                       "<LAYOUT><file name='outer' path='outer.ui'/><file name='inner' "
                       "path='inner.ui'/></LAYOUT>");
    WriteFile(dir.path(), "outer.ui",
              "<ui version='4.0'><class>outer</class><widget class='QWidget' name='outer'>"
              "<layout class='QVBoxLayout' name='l'><item><widget class='QWidget' name='holder'>"
              "<property name='include' stdset='0'><string>LAYOUT:inner</string></property>"
              "<property name='deferred' stdset='0'><bool>true</bool></property></widget></item>"
              "</layout></widget></ui>");
    WriteFile(dir.path(), "inner.ui",
              "<ui version='4.0'><class>inner</class><widget class='QWidget' name='inner'>"
              "<layout class='QVBoxLayout' name='l2'><item><widget class='QRadioButton' "
              "name='bar_color3'/></item>"
              "</layout></widget></ui>");
    UiResources r;
    ASSERT_TRUE(r.Load(dir.path()));
    QWidget window;
    UiHost host(&window);
    std::vector<int> commands;
    // The handler records the sender id of each command event.
    ASSERT_TRUE(host.Load(r, "outer", [&commands](UiEvent& e) {
        if (e.id == EventCmd) commands.push_back(e.senderId);
        return true;
    }));
    QWidget* holder = host.FindByName("holder");
    ASSERT_TRUE(holder);
    // Not found yet, because the deferred include has not been built.
    EXPECT_EQ(host.FindByName("bar_color3"), nullptr);

    QString error;
    ASSERT_TRUE(host.LoadDeferred(holder, &error)) << error.toStdString();
    // The included radio button is found by its id, so LoadDeferred assigned ids to the new
    // widgets.
    auto* swatch = qobject_cast<QRadioButton*>(host.FindById(65599, "radio"));
    ASSERT_TRUE(swatch);
    EXPECT_TRUE(holder->isAncestorOf(swatch));
    // The click reaches the handler, so the hub also covers content built later.
    swatch->click();
    EXPECT_EQ(commands, std::vector<int>{65599});
    // A second call returns true but builds nothing, as the count of radio buttons shows.
    EXPECT_TRUE(host.LoadDeferred(holder));  // once only
    EXPECT_EQ(holder->findChildren<QRadioButton*>().size(), 1);

    // A holder whose layout is missing says so.
    QWidget stray(&window);
    // The include property is set from code on a widget no layout made, and it names an absent
    // layout.
    stray.setProperty("include", "LAYOUT:absent");
    EXPECT_FALSE(host.LoadDeferred(&stray, &error));
    EXPECT_TRUE(error.contains("LAYOUT:absent"));
}
