// The dark theme read as WCAG 2.2 reads it: every text colour the style sheet sets stays
// legible (4.5:1, AA body text) on the surface it is drawn on, and every focus mark stands out
// (3:1) from the surfaces and the unfocused border around it.
#include <gtest/gtest.h>

#include <QColor>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "GuiTestSupport.h"

namespace {

double Channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(const QColor& c) {
    return 0.2126 * Channel(c.redF()) + 0.7152 * Channel(c.greenF()) + 0.0722 * Channel(c.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// A see-through colour as it shows over what lies below.
QColor Over(const QColor& top, const QColor& below) {
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + below.redF() * (1 - a),
                            top.greenF() * a + below.greenF() * (1 - a),
                            top.blueF() * a + below.blueF() * (1 - a));
}

struct Theme {
    std::map<QString, QColor> palette;
    struct Rule {
        QString selector;
        std::map<QString, QString> props;
    };
    std::vector<Rule> rules;

    Theme() {
        pugi::xml_document colours;
        EXPECT_TRUE(colours.load_file(KBDCONF_SOURCE_DIR "/res/uires/values/color.xml"));
        for (pugi::xml_node c : colours.child("color").children()) {
            QString hex = QString::fromUtf8(c.attribute("value").value());
            // #AARRGGBB as the style sheet writes it.
            palette[QString::fromUtf8(c.name())] = QColor(hex);
        }
        pugi::xml_document skin;
        EXPECT_TRUE(skin.load_file(KBDCONF_SOURCE_DIR "/res/uires/values/skin.xml"));
        QString css = QString::fromUtf8(skin.child("skin").child("style").text().get());
        css.remove(
            QRegularExpression("/\\*.*?\\*/", QRegularExpression::DotMatchesEverythingOption));
        static const QRegularExpression block("([^{}]+)\\{([^}]*)\\}");
        for (auto m = block.globalMatch(css); m.hasNext();) {
            const auto match = m.next();
            Rule rule{match.captured(1).simplified(), {}};
            for (const QString& decl : match.captured(2).split(';', Qt::SkipEmptyParts)) {
                const int colon = decl.indexOf(':');
                if (colon > 0)
                    rule.props[decl.left(colon).trimmed()] = decl.mid(colon + 1).trimmed();
            }
            rules.push_back(rule);
        }
    }
    // A plain colour value: @name or #hex; invalid for gradients, "transparent" and the like.
    QColor Value(const QString& v) const {
        if (v.startsWith('@')) {
            const auto it = palette.find(v.mid(1));
            return it == palette.end() ? QColor() : it->second;
        }
        return QRegularExpression("^#[0-9a-fA-F]{6}$").match(v).hasMatch() ? QColor(v) : QColor();
    }
    QColor Border(const Rule& r) const {
        for (const char* p : {"border-color", "border"}) {
            const auto it = r.props.find(p);
            if (it == r.props.end()) continue;
            const QStringList parts = it->second.split(' ', Qt::SkipEmptyParts);
            if (!parts.isEmpty() && Value(parts.last()).isValid()) return Value(parts.last());
        }
        return {};
    }
};

// The surfaces a widget without a background of its own sits on.
std::vector<QString> Surfaces() { return {"window", "titlebar", "card", "field"}; }

TEST(ThemeContrast, TextMeetsAaOnTheSurfaceItIsDrawnOn) {
    const Theme theme;
    const QColor card = theme.palette.at("card");
    int checked = 0;
    for (const Theme::Rule& rule : theme.rules) {
        // Disabled controls are exempt, as WCAG exempts inactive components.
        if (rule.selector.contains(":disabled")) continue;
        if (rule.selector.contains("divider")) continue;  // its colour draws a line, not text
        for (const auto& [fgProp, bgProp] :
             {std::pair{"color", "background"},
              std::pair{"selection-color", "selection-background-color"}}) {
            const auto fg = rule.props.find(fgProp);
            if (fg == rule.props.end() || !theme.Value(fg->second).isValid()) continue;
            const QColor text = theme.Value(fg->second);
            std::vector<QColor> backgrounds;
            const auto bg = rule.props.find(bgProp);
            if (bg != rule.props.end() && theme.Value(bg->second).isValid()) {
                backgrounds.push_back(Over(theme.Value(bg->second), card));
            } else {
                for (const QString& s : Surfaces()) backgrounds.push_back(theme.palette.at(s));
            }
            for (const QColor& b : backgrounds) {
                ++checked;
                EXPECT_GE(Contrast(text, b), 4.5)
                    << rule.selector.toStdString() << ": " << fg->second.toStdString() << " on "
                    << b.name().toStdString();
            }
        }
    }
    EXPECT_GT(checked, 40);
}

// WCAG 2.2 compares the same pixels focused and unfocused: whatever a :focus rule changes (the
// ring's colour, or the fill) differs by 3:1 at least from what the rule without :focus shows
// there, and a ring is two pixels wide.
TEST(ThemeContrast, FocusMarksStandOutFromWhatTheyReplace) {
    const Theme theme;
    const QColor card = theme.palette.at("card");
    int marks = 0;
    for (const Theme::Rule& rule : theme.rules) {
        if (!rule.selector.contains(":focus")) continue;
        QString baseSelector = rule.selector;
        baseSelector.remove(":focus");
        const Theme::Rule* base = nullptr;
        for (const Theme::Rule& r : theme.rules)
            if (r.selector == baseSelector) base = &r;
        const std::string where = rule.selector.toStdString();
        // What the pixels show without focus: the base rule's colour, else every surface and the
        // plain field border.
        auto unfocused = [&](QColor baseColour) {
            if (baseColour.isValid() && baseColour.alpha() > 0)
                return std::vector<QColor>{Over(baseColour, card)};
            std::vector<QColor> all{theme.palette.at("field_border")};
            for (const QString& s : Surfaces()) all.push_back(theme.palette.at(s));
            return all;
        };
        const QColor ring = theme.Border(rule);
        if (ring.isValid()) {
            ++marks;
            for (const QColor& before : unfocused(base ? theme.Border(*base) : QColor()))
                EXPECT_GE(Contrast(ring, before), 3.0)
                    << where << " ring against " << before.name().toStdString();
            QString width = rule.props.count("border") ? rule.props.at("border") : QString();
            if (width.isEmpty() && base && base->props.count("border"))
                width = base->props.at("border");
            EXPECT_GE(QRegularExpression("(\\d+)px").match(width).captured(1).toInt(), 2) << where;
        }
        if (!ring.isValid() && rule.props.count("background")) {  // a fill is the mark
            ++marks;
            const QColor fill = theme.Value(rule.props.at("background"));
            const QColor before = base && base->props.count("background")
                                      ? theme.Value(base->props.at("background"))
                                      : QColor();
            for (const QColor& b : unfocused(before))
                EXPECT_GE(Contrast(Over(fill, card), b), 3.0)
                    << where << " fill against " << b.name().toStdString();
        }
    }
    EXPECT_GE(marks, 10);
}

}  // namespace
