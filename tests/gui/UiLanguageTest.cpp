/*
 * Tests switching the interface language with UiLanguage against the program's own resources.
 * Layout texts and texts set through UiLanguage::SetText follow each Install and Retranslate, and
 * a failed Install keeps the current language. A second test checks that the Chinese table covers
 * every text the code, layouts and menus show. It walks each resource file with XPath and asks an
 * XmlTranslator for each trimmed text.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <cctype>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "GuiTestSupport.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/FactoryReset.h"
#include "toolkit/UiLanguage.h"
#include "toolkit/UiLoader.h"
#include "toolkit/WidgetTree.h"
#include "toolkit/XmlTranslator.h"

TEST(UiLanguage, SwitchingRetranslatesLayoutsAndCodeTextsAtOnce) {
    UiLoader loader(SourceResources());
    QWidget window;
    QWidget* led = loader.LoadLayout("ledmode", &window);
    ASSERT_TRUE(led);
    auto* label =
        qobject_cast<QLabel*>(WidgetTree::FindByName(led, "bar_speed_parent_label", "text"));
    auto* modes = qobject_cast<QComboBox*>(WidgetTree::FindByName(led, "cmb_led_mode", "combobox"));
    ASSERT_TRUE(label && modes);
    QLabel status(&window);
    // The status label is not part of a layout; SetText records its source text so that
    // Retranslate can redo it in each language.
    UiLanguage::SetText(&status, "Connected");

    ASSERT_TRUE(UiLanguage::Install(SourceResources(), "lang_cn"));
    // Retranslate is called on the window after each Install to update the texts under it.
    UiLanguage::Retranslate(&window);
    EXPECT_EQ(UiLanguage::Current(), "cn");
    EXPECT_EQ(label->text(), QString::fromUtf8("速度"));
    EXPECT_EQ(modes->itemText(4), QString::fromUtf8("呼吸"));
    EXPECT_EQ(status.text(), QString::fromUtf8("已连接"));

    // An unknown language name makes Install return false and leaves the current language as it
    // was.
    EXPECT_FALSE(UiLanguage::Install(SourceResources(), "lang_xx"));  // nothing changes
    EXPECT_EQ(UiLanguage::Current(), "cn");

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
    for (const char* text :
         {"Connected", "Disconnected", "Warning", "Failed to open USB",
          "Failed to start the upgrade exe", kFactoryResetQuestion, kNoSlotMessage})
        EXPECT_FALSE(cn.translate("kbdconf", text).isEmpty()) << text;
    const char* resources[] = {"LAYOUT:XML_MAINWND", "LAYOUT:ledmode",        "LAYOUT:ledcolours",
                               "LAYOUT:macro",       "LAYOUT:SYS_XML_MSGBOX", "SMENUEX:menu_more",
                               "SMENU:menu_tray"};
    for (const char* name : resources) {
        pugi::xml_document file;
        ASSERT_TRUE(SourceResources().LoadXml(name, file)) << name;
        // Layout strings not marked notr, and menu item texts; language names stay as written.
        // Layout properties for the code (stdset="0") are all notr.
        for (const pugi::xpath_node& n : file.select_nodes(
                 "//string[not(@notr='true')] | //item[not(@name)] | //menu[@text]")) {
            const pugi::xml_node node = n.node();
            // A menu's text is in its attribute; the other nodes carry it as element text.
            std::string text = std::string_view(node.name()) == "menu"
                                   ? node.attribute("text").value()
                                   : node.text().get();
            // The cast to unsigned char keeps std::isspace defined for bytes of UTF-8 text, which
            // are negative as plain char.
            while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
                text.pop_back();
            while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
                text.erase(0, 1);
            // Whitespace-only or empty nodes have nothing to translate.
            if (text.empty()) continue;
            // Layout and menu texts are looked up with an empty context.
            EXPECT_FALSE(cn.translate("", text.c_str()).isEmpty()) << name << ": " << text;
        }
    }
}
