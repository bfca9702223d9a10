/*
 * Tests that UiBuilder turns a Qt Designer-style ui XML document into a live widget tree under a
 * given parent, and that UiLoader reports a truncated layout file. The Build helper parses the
 * text with pugixml and gives the "ui" element to a UiBuilder made from an optional custom-class
 * factory and a folder for relative image paths. One shared form covers widgets, nested box and
 * grid layouts, spacers, combo items, tab pages and each kind of value. The other tests cover
 * retranslation on a language change, shared icons, custom and unknown classes, and refusal of
 * very deep nesting. They also check that a refused build leaves no children behind.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QVBoxLayout>
#include <pugixml.hpp>

#include "GuiTestSupport.h"
#include "toolkit/UiBuilder.h"
#include "toolkit/UiLoader.h"

namespace {

// Returns nullptr without building anything when pugixml cannot parse the text, so a parse failure
// and a refused build both show up as a null result. Only the builder writes to error. dir
// defaults to the current directory, and relative icon and pixmap paths are resolved from it.
QWidget* Build(const char* ui, QWidget* parent, QString* error = nullptr,
               const QDir& dir = QDir::current(), UiBuilder::CustomFactory custom = {}) {
    pugi::xml_document doc;
    if (!doc.load_string(ui)) return nullptr;
    // An empty factory leaves the builder with only its built-in classes and whatever the
    // document's customwidgets section declares.
    UiBuilder builder(std::move(custom), dir);
    // doc.child("ui") is an empty node when the root element has another name; the refused cases
    // expect that to be reported as "no widget".
    return builder.Build(doc.child("ui"), parent, error);
}

// Every kind of value the layouts use, on the widgets and layouts they use it on.
constexpr const char* kForm = R"(<ui version="4.0"><class>form</class>
<widget class="QWidget" name="form">
 <property name="geometry"><rect><x>40</x><y>50</y><width>320</width><height>200</height></rect></property>
 <layout class="QVBoxLayout" name="form_layout" stretch="0,2">
  <property name="spacing"><number>7</number></property>
  <property name="leftMargin"><number>3</number></property>
  <property name="bottomMargin"><number>0</number></property>
  <item alignment="Qt::AlignHCenter">
   <widget class="QLabel" name="caption">
    <property name="text"><string>Speed</string></property>
    <property name="toolTip"><string notr="true">Speed</string></property>
    <property name="alignment"><set>Qt::AlignRight|Qt::AlignVCenter</set></property>
    <property name="buddy"><cstring>slider</cstring></property>
    <property name="wordWrap"><bool>true</bool></property>
    <property name="minimumSize"><size><width>92</width><height>0</height></size></property>
    <property name="role" stdset="0"><string notr="true">fieldlabel</string></property>
    <property name="cursor"><cursorShape>PointingHandCursor</cursorShape></property>
    <property name="sizePolicy"><sizepolicy hsizetype="Expanding" vsizetype="Fixed"><horstretch>2</horstretch><verstretch>0</verstretch></sizepolicy></property>
   </widget>
  </item>
  <item>
   <layout class="QGridLayout" name="grid">
    <property name="horizontalSpacing"><number>28</number></property>
    <property name="verticalSpacing"><number>10</number></property>
    <item row="1" column="2" colspan="2"><widget class="QSlider" name="slider">
     <property name="orientation"><enum>Qt::Horizontal</enum></property>
     <property name="maximum"><number>4</number></property>
     <property name="focusPolicy"><enum>Qt::TabFocus</enum></property>
    </widget></item>
    <item row="0" column="0"><spacer name="gap">
     <property name="orientation"><enum>Qt::Vertical</enum></property>
     <property name="sizeType"><enum>QSizePolicy::Fixed</enum></property>
     <property name="sizeHint" stdset="0"><size><width>0</width><height>12</height></size></property>
    </spacer></item>
   </layout>
  </item>
  <item>
   <widget class="QComboBox" name="modes">
    <property name="currentIndex"><number>1</number></property>
    <item><property name="text"><string>Breathing</string></property></item>
    <item><property name="text"><string notr="true">Off</string></property></item>
   </widget>
  </item>
  <item>
   <widget class="QTabWidget" name="tabs">
    <property name="currentIndex"><number>1</number></property>
    <widget class="QWidget" name="page_one"><attribute name="title"><string>Macro</string></attribute></widget>
    <widget class="QWidget" name="page_two"><attribute name="title"><string>Speed</string></attribute>
     <property name="visible"><bool>false</bool></property></widget>
   </widget>
  </item>
  <item><spacer name="stretch"/></item>
 </layout>
</widget></ui>)";

// Answers every text of the context "form" in capitals, as a language would.
class Shouting : public QTranslator {
public:
    // Only the context "form", which matches the form's class element, gets a translation. An
    // empty QString tells Qt there is none, so it keeps the source text. Strings marked notr must
    // never be translated, and the tool tip check relies on that.
    QString translate(const char* context, const char* source, const char*, int) const override {
        return QByteArray(context) == "form" ? QString::fromUtf8(source).toUpper() : QString();
    }
    // The base class reports a translator with nothing loaded as empty, and Qt does not send
    // LanguageChange when such a translator is installed; reporting false lets the retranslation
    // happen.
    bool isEmpty() const override { return false; }
};

}  // namespace

// Builds kForm once and checks that each property, layout setting and item lands on the Qt object
// that holds it.
TEST(UiBuilder, BuildsWidgetsLayoutsAndEveryKindOfValueTheLayoutsUse) {
    QWidget parent;
    QString error;
    QWidget* form = Build(kForm, &parent, &error);
    ASSERT_TRUE(form) << error.toStdString();
    EXPECT_EQ(form->parentWidget(), &parent);
    EXPECT_EQ(form->objectName(), "form");
    EXPECT_EQ(form->size(), QSize(320, 200));  // the root takes only the size of its geometry
    EXPECT_EQ(form->pos(), QPoint(0, 0));

    auto* box = qobject_cast<QVBoxLayout*>(form->layout());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->objectName(), "form_layout");
    EXPECT_EQ(box->spacing(), 7);
    int left, top, right, bottom;
    box->getContentsMargins(&left, &top, &right, &bottom);
    EXPECT_EQ(left, 3);
    EXPECT_EQ(bottom, 0);
    EXPECT_GT(top, 0);  // unset: the style's, written out
    // stretch="0,2" on the layout element gives the second item, the grid, a stretch factor of 2.
    EXPECT_EQ(box->stretch(1), 2);
    // Five items in document order: caption, grid, combo, tabs and the trailing spacer.
    ASSERT_EQ(box->count(), 5);
    // The bare spacer named "stretch" has no properties, yet it must still expand horizontally, so
    // the builder supplies that default.
    EXPECT_TRUE(box->itemAt(4)->spacerItem());
    EXPECT_EQ(box->itemAt(4)->spacerItem()->sizePolicy().horizontalPolicy(),
              QSizePolicy::Expanding);

    auto* caption = form->findChild<QLabel*>("caption");
    auto* slider = form->findChild<QSlider*>("slider");
    ASSERT_TRUE(caption && slider);
    // The item's alignment attribute is set on the layout item; the label's own alignment property
    // is checked separately below.
    EXPECT_EQ(box->itemAt(0)->alignment(), Qt::AlignHCenter);
    EXPECT_EQ(caption->text(), "Speed");
    EXPECT_EQ(caption->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    // The buddy is given by name and names the slider, which is declared later in the file, so
    // buddies can only be resolved once the whole tree exists.
    EXPECT_EQ(caption->buddy(), slider);
    EXPECT_TRUE(caption->wordWrap());
    EXPECT_EQ(caption->minimumSize(), QSize(92, 0));
    // With stdset="0" the value becomes a dynamic property that is read through property(), not
    // through a setter.
    EXPECT_EQ(caption->property("role").toString(), "fieldlabel");
    EXPECT_EQ(caption->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(caption->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(caption->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(caption->sizePolicy().horizontalStretch(), 2);

    auto* grid = form->findChild<QGridLayout*>("grid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->horizontalSpacing(), 28);
    EXPECT_EQ(grid->verticalSpacing(), 10);
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(slider), &row, &column, &rowSpan, &columnSpan);
    // colspan="2" with no rowspan gives a span of 1 row by 2 columns, starting at row 1, column 2.
    EXPECT_EQ(std::tuple(row, column, rowSpan, columnSpan), std::tuple(1, 2, 1, 2));
    EXPECT_EQ(slider->parentWidget(), form);  // a nested layout's widgets belong to the form
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider->maximum(), 4);
    EXPECT_EQ(slider->focusPolicy(), Qt::TabFocus);
    // The spacer comes after the slider in the file but sits at row 0, column 0, so grid positions
    // come from the attributes and not from the order.
    QSpacerItem* gap = grid->itemAtPosition(0, 0)->spacerItem();
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->sizeHint(), QSize(0, 12));
    EXPECT_EQ(gap->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // A vertical spacer with sizeType Fixed is Fixed vertically and Minimum horizontally.
    EXPECT_EQ(gap->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);

    auto* modes = form->findChild<QComboBox*>("modes");
    ASSERT_TRUE(modes);
    ASSERT_EQ(modes->count(), 2);
    EXPECT_EQ(modes->itemText(0), "Breathing");
    EXPECT_EQ(modes->currentIndex(), 1);  // chosen once the items exist
    auto* tabs = form->findChild<QTabWidget*>("tabs");
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Macro");
    EXPECT_EQ(tabs->widget(1)->objectName(), "page_two");
    EXPECT_EQ(tabs->currentIndex(), 1);
}

// Checks that texts are retranslated in the form's class context when the language changes, and
// that notr texts stay as written.
TEST(UiBuilder, TextsAreTranslatedInTheLayoutsContextAndFollowTheLanguage) {
    QWidget parent;
    QWidget* form = Build(kForm, &parent);
    ASSERT_TRUE(form);
    auto* caption = form->findChild<QLabel*>("caption");
    auto* modes = form->findChild<QComboBox*>("modes");
    auto* tabs = form->findChild<QTabWidget*>("tabs");

    Shouting shouting;
    QCoreApplication::installTranslator(&shouting);
    // Widgets receive LanguageChange as posted events, so flushing them here makes the
    // retranslation happen before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(caption->text(), "SPEED");
    EXPECT_EQ(caption->toolTip(), "Speed");  // notr="true"
    EXPECT_EQ(modes->itemText(0), "BREATHING");
    // The second combo item is marked notr, so it keeps its source text while the first is
    // translated.
    EXPECT_EQ(modes->itemText(1), "Off");
    EXPECT_EQ(tabs->tabText(0), "MACRO");
    // The second tab's title has the same source text as the caption and is translated the same
    // way.
    EXPECT_EQ(tabs->tabText(1), "SPEED");

    // Built while the language is in place, the texts come translated at once.
    QWidget second;
    // A form built while the translator is installed should show translated texts without any
    // LanguageChange event.
    QWidget* again = Build(kForm, &second);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->findChild<QLabel*>("caption")->text(), "SPEED");

    QCoreApplication::removeTranslator(&shouting);
    // After the translator is removed, flushing the posted LanguageChange events restores the
    // source texts on the widgets built first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(caption->text(), "Speed");
    EXPECT_EQ(tabs->tabText(0), "Macro");
}

// Checks that relative image paths are resolved from the folder passed to Build, and that two uses
// of one file share a single icon.
TEST(UiBuilder, IconsAndPicturesComeFromTheLayoutsFolderAndAreSharedByFile) {
    QTemporaryDir dir;
    QImage dot(4, 4, QImage::Format_ARGB32);
    dot.fill(Qt::red);
    // image and layout are sibling folders, so "../image/dot.png" seen from layout reaches the
    // saved file.
    ASSERT_TRUE(QDir(dir.path()).mkpath("image") && QDir(dir.path()).mkpath("layout"));
    ASSERT_TRUE(dot.save(dir.filePath("image/dot.png")));
    const char* ui = R"(<ui version="4.0"><class>icons</class><widget class="QWidget" name="icons">
      <layout class="QHBoxLayout" name="row">
       <item><widget class="QPushButton" name="a"><property name="icon"><iconset><normaloff>../image/dot.png</normaloff></iconset></property></widget></item>
       <item><widget class="QPushButton" name="b"><property name="icon"><iconset><normaloff>../image/dot.png</normaloff></iconset></property></widget></item>
       <item><widget class="QLabel" name="c"><property name="pixmap"><pixmap>../image/dot.png</pixmap></property></widget></item>
      </layout></widget></ui>)";
    QWidget parent;
    // The folder is layout, not the temporary root; resolving from the root would miss the file.
    QWidget* form = Build(ui, &parent, nullptr, QDir(dir.filePath("layout")));
    ASSERT_TRUE(form);
    const QIcon a = form->findChild<QPushButton*>("a")->icon();
    EXPECT_FALSE(a.isNull());
    // Equal cache keys mean both buttons hold the same icon data, loaded once for the file.
    EXPECT_EQ(a.cacheKey(), form->findChild<QPushButton*>("b")->icon().cacheKey());
    // The 4 by 4 size shows that the pixmap came from the saved image itself.
    EXPECT_EQ(form->findChild<QLabel*>("c")->pixmap().size(), QSize(4, 4));
}

// Checks the order in which classes are looked up: the custom factory first, then the class a
// customwidgets entry extends. Unsupported classes, an unsupported layout, a missing widget and a
// wrong root element are all refused.
TEST(UiBuilder, TheProgramsClassesComeFirstAndAnUnknownClassIsAnError) {
    const char* custom = R"(<ui version="4.0"><class>c</class><widget class="QWidget" name="c">
      <layout class="QVBoxLayout" name="l">
       <item><widget class="picture" name="mine"/></item>
       <item><widget class="editex2" name="stand_in"/></item>
      </layout></widget>
      <customwidgets><customwidget><class>editex2</class><extends>QLabel</extends></customwidget></customwidgets></ui>)";
    QWidget parent;
    QString error;
    int made = 0;
    QWidget* form = Build(custom, &parent, &error, QDir::current(),
                          [&made](const QString& className, QWidget* p) -> QWidget* {
                              // Returning nullptr declines the class, so the builder falls back to
                              // its own lookup. The factory also sees "editex2" but declines it.
                              if (className != "picture") return nullptr;
                              ++made;
                              return new QPushButton(p);
                          });
    ASSERT_TRUE(form) << error.toStdString();
    // Only "picture" is made by the factory, so made counts 1.
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(qobject_cast<QPushButton*>(form->findChild<QWidget*>("mine")));
    // editex2 is unknown to the factory and the builder, so it is built as QLabel, the class its
    // customwidgets entry extends.
    EXPECT_TRUE(
        qobject_cast<QLabel*>(form->findChild<QWidget*>("stand_in")));  // as the class it extends

    // Each case pairs a document with text its error message must contain.
    const struct {
        const char* ui;
        const char* error;
    } refused[] = {
        {R"(<ui><class>x</class><widget class="QWidget" name="x"><layout class="QVBoxLayout" name="l">
             <item><widget class="QDial" name="knob"/></item></layout></widget></ui>)",
         "QDial"},
        {R"(<ui><class>x</class><widget class="QWidget" name="x"><layout class="QFormLayout" name="l"/></widget></ui>)",
         "QFormLayout"},
        {R"(<ui><class>x</class></ui>)", "no widget"},
        {R"(<resource><widget class="QWidget" name="x"/></resource>)", "no widget"},
    };
    // Ten thousand widgets one in another: refused, not a stack overflow.
    std::string deep = "<ui><class>x</class>";
    // 10000 nested widget elements. The builder must stop at its depth limit instead of recursing
    // that far.
    for (int i = 0; i < 10000; ++i) deep += "<widget class='QWidget' name='w'>";
    for (int i = 0; i < 10000; ++i) deep += "</widget>";
    deep += "</ui>";
    {
        QWidget holder;
        QString why;
        EXPECT_EQ(Build(deep.c_str(), &holder, &why), nullptr);
        EXPECT_TRUE(why.contains("deeper than")) << why.toStdString();
        // Even after it stops, nothing built before the refusal is left under the parent.
        EXPECT_TRUE(holder.findChildren<QWidget*>().isEmpty());
    }
    for (const auto& c : refused) {
        QWidget holder;
        QString why;
        EXPECT_EQ(Build(c.ui, &holder, &why), nullptr) << c.error;
        EXPECT_TRUE(why.contains(c.error)) << why.toStdString();
        EXPECT_TRUE(holder.findChildren<QWidget*>().isEmpty())
            << c.error;  // nothing half-built is left
    }
}

// A layout file cut off mid-tag must fail with the resource name and a byte offset, and leave no
// widget under the parent.
TEST(UiLoader, ADamagedLayoutSaysWhereAndLeavesNothing) {
    QTemporaryDir dir;
    WriteMinimalFolder(dir.path(), "<LAYOUT><file name='cut' path='cut.ui'/></LAYOUT>");
    WriteFile(dir.path(), "cut.ui",
              "<ui version='4.0'><class>cut</class><widget class='QWidget' name='cut'><layout");
    UiResources r;
    // The folder itself loads fine; the damage is found only when the layout is opened.
    ASSERT_TRUE(r.Load(dir.path()));
    UiLoader loader(r);
    QWidget parent;
    QString error;
    EXPECT_EQ(loader.LoadLayout("cut", &parent, &error), nullptr);
    EXPECT_TRUE(error.contains("LAYOUT:cut is damaged")) << error.toStdString();
    // The byte offset locates the point where parsing failed in cut.ui.
    EXPECT_TRUE(error.contains("at byte")) << error.toStdString();
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
}
