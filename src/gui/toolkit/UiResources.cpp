/*
 * Reads a resource folder's index uires.idx into a list of type:name entries with absolute paths,
 * then loads the UI definition it names: a string table, optional colours, and an optional skin
 * with the style sheet, base font and text colour. Lookups go through Key, so names compare
 * trimmed and in lower case, and icons are cached per key. ApplyLook follows a successful Load: it
 * sets the application's font and palette, and a style sheet whose @colour and res(name)
 * references are replaced.
 */
#include "toolkit/UiResources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QPalette>
#include <pugixml.hpp>

namespace {
// Not owned: SetCurrent stores only the pointer, so the registered instance must outlive its use
// through Current.
const UiResources* g_current = nullptr;

bool Fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}
}  // namespace

const UiResources* UiResources::Current() { return g_current; }
void UiResources::SetCurrent(const UiResources* resources) { g_current = resources; }

QString UiResources::Key(const QString& typeName) { return typeName.trimmed().toLower(); }

bool UiResources::Load(const QString& folder, QString* error) {
    // Everything from an earlier load is cleared first; on every failure path below entries_ ends
    // empty, so Has and Path find nothing.
    entries_.clear();
    strings_.clear();
    colors_.clear();
    styleSource_.clear();
    icons_.clear();
    baseFamilies_.clear();
    baseFontPixels_ = 0;
    baseColor_ = QColor();
    folder_ = QDir(folder).absolutePath();

    const QString indexPath = folder_ + "/uires.idx";
    pugi::xml_document doc;
    // A missing file and a damaged one both fail to parse; whether the file exists decides which
    // message is given.
    const pugi::xml_parse_result parsed = doc.load_file(indexPath.toStdString().c_str());
    if (!parsed) {
        return Fail(
            error, QFileInfo::exists(indexPath)
                       ? QStringLiteral("The resource index %1 is damaged (%2).")
                             .arg(indexPath, parsed.description())
                       : QStringLiteral("The resource folder %1 or its index uires.idx is missing.")
                             .arg(folder_));
    }
    const pugi::xml_node root = doc.child("resource");
    if (!root)
        return Fail(error,
                    QStringLiteral("The resource index %1 has no <resource> root.").arg(indexPath));
    for (pugi::xml_node type : root.children()) {
        if (type.type() != pugi::node_element) continue;
        for (pugi::xml_node file : type.children("file")) {
            const QString name = QString::fromUtf8(file.attribute("name").value());
            const QString path = QString::fromUtf8(file.attribute("path").value());
            if (name.isEmpty() || path.isEmpty()) continue;
            const QString typeName = QString::fromUtf8(type.name()) + ':' + name;
            // Duplicates are all kept, but Find scans in index order and returns the first, so the
            // earliest listing of a name wins.
            entries_.push_back({Key(typeName), typeName, QDir(folder_).absoluteFilePath(path)});
        }
    }
    if (entries_.empty())
        return Fail(error, QStringLiteral("The resource index %1 lists nothing.").arg(indexPath));
    if (!LoadDefinition(error)) {
        entries_.clear();
        return false;
    }
    return true;
}

bool UiResources::LoadDefinition(QString* error) {
    pugi::xml_document def;
    // Loaded through the index just built, so uidef:xml_init must itself be listed there.
    if (!LoadXml("uidef:xml_init", def) || !def.child("uidef"))
        return Fail(error,
                    QStringLiteral("The UI definition uidef:xml_init of %1 is missing or damaged.")
                        .arg(folder_));
    const pugi::xml_node uidef = def.child("uidef");

    pugi::xml_document strings;
    if (!LoadXml(QString::fromUtf8(uidef.child("string").attribute("src").value()), strings) ||
        !strings.child("string"))
        return Fail(error,
                    QStringLiteral("The string table values:string of %1 is missing or damaged.")
                        .arg(folder_));
    // A repeated element name keeps its last value.
    for (pugi::xml_node s : strings.child("string").children()) {
        if (s.type() == pugi::node_element)
            strings_[s.name()] = QString::fromUtf8(s.attribute("value").value());
    }
    // InstanceName is the value at strings_.begin(), so this fails when the table is empty or that
    // entry's value is empty.
    if (InstanceName().isEmpty())
        return Fail(
            error,
            QStringLiteral("The string table of %1 has no usable first entry.").arg(folder_));

    pugi::xml_document colors;
    // Colours and skin are optional: a missing resource leaves them empty, and values QColor
    // cannot parse are left out.
    if (LoadXml(QString::fromUtf8(uidef.child("color").attribute("src").value()), colors)) {
        for (pugi::xml_node c : colors.child("color").children()) {
            if (c.type() != pugi::node_element) continue;
            const QColor color =
                QColor::fromString(QString::fromUtf8(c.attribute("value").value()));
            if (color.isValid()) colors_[QString::fromUtf8(c.name())] = color;
        }
    }
    pugi::xml_document skin;
    if (LoadXml(QString::fromUtf8(uidef.child("skin").attribute("src").value()), skin)) {
        styleSource_ = QString::fromUtf8(skin.child("skin").child("style").text().get());
        const pugi::xml_node base = skin.child("skin").child("base");
        for (const QString& family :
             QString::fromUtf8(base.attribute("font-family").value()).split(','))
            if (!family.trimmed().isEmpty()) baseFamilies_ << family.trimmed();
        const int size = base.attribute("font-size").as_int();
        // A missing size, or one outside 1 to 200 pixels, counts as 0, which ApplyLook treats as
        // no size.
        baseFontPixels_ = size > 0 && size <= 200 ? size : 0;
        // A value such as "@text" names an entry of the colour table read just above; an unknown
        // name gives an invalid colour, which ApplyLook skips.
        baseColor_ = ExpandColor(QString::fromUtf8(base.attribute("color").value()));
    }
    return true;
}

const UiResources::Entry* UiResources::Find(const QString& typeName) const {
    const QString key = Key(typeName);
    for (const Entry& e : entries_)
        if (e.key == key) return &e;
    return nullptr;
}

bool UiResources::Has(const QString& typeName) const { return Find(typeName) != nullptr; }

QString UiResources::Path(const QString& typeName) const {
    const Entry* e = Find(typeName);
    return e ? e->path : QString();
}

QByteArray UiResources::Read(const QString& typeName) const {
    QFile f(Path(typeName));
    // An unlisted name gives an empty path and so an empty array, as does an unreadable file.
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool UiResources::LoadXml(const QString& typeName, pugi::xml_document& doc) const {
    const QString path = Path(typeName);
    if (path.isEmpty()) return false;
    return static_cast<bool>(doc.load_file(path.toStdString().c_str()));
}

QStringList UiResources::Names() const {
    QStringList names;
    for (const Entry& e : entries_) names << e.typeName;
    return names;
}

QPixmap UiResources::Pixmap(const QString& typeName) const {
    const QString path = Path(typeName);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

QIcon UiResources::Icon(const QString& typeName) const {
    // One icon a resource: each new QIcon of an SVG file reads and parses the file again.
    const QString key = Key(typeName);
    // A missing resource caches an empty QIcon too, so it is not looked up again.
    const auto known = icons_.find(key);
    if (known != icons_.end()) return known->second;
    const QString path = Path(typeName);
    const QIcon icon = path.isEmpty() ? QIcon() : QIcon(path);
    icons_.emplace(key, icon);
    return icon;
}

QString UiResources::String(const QString& name) const {
    const auto it = strings_.find(name.toStdString());
    return it == strings_.end() ? QString() : it->second;
}

QString UiResources::InstanceName() const {
    return strings_.empty() ? QString() : strings_.begin()->second;
}

QString UiResources::ExpandString(const QString& value) const {
    static const QString prefix = QStringLiteral("@string/");
    // "@string/title" gives the string table's title entry, or an empty string if there is none;
    // any other text is returned as it is.
    return value.startsWith(prefix) ? String(value.mid(prefix.size())) : value;
}

QColor UiResources::Color(const QString& name) const {
    const auto it = colors_.find(name);
    return it == colors_.end() ? QColor() : it->second;
}

QColor UiResources::ExpandColor(const QString& value) const {
    // "@accent" looks up the colour table; anything else is parsed as a colour literal such as
    // "#336699".
    return value.startsWith('@') ? Color(value.mid(1)) : QColor::fromString(value);
}

void UiResources::ApplyLook(QApplication& app) const {
    // The text every widget starts from is the application's: set on each widget by the style
    // sheet instead, it made polishing every widget cost a font of its own.
    if (!baseFamilies_.isEmpty() || baseFontPixels_ > 0) {
        // Only the properties the skin gave are changed; the SansSerif style hint is set whenever
        // either is given.
        QFont font = QApplication::font();
        if (!baseFamilies_.isEmpty()) font.setFamilies(baseFamilies_);
        font.setStyleHint(QFont::SansSerif);
        if (baseFontPixels_ > 0) font.setPixelSize(baseFontPixels_);
        QApplication::setFont(font);
    }
    if (baseColor_.isValid()) {
        QPalette palette = QApplication::palette();
        // Set in every colour group, so inactive and disabled text take the base colour too.
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(QPalette::All, role, baseColor_);
        QApplication::setPalette(palette);
    }
    app.setStyleSheet(StyleSheet());
}

namespace {
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'; }

// Opaque colours become #rrggbb; others become rgba() with the alpha from 0 to 255.
QString SheetColor(const QColor& color) {
    return color.alpha() == 255 ? color.name()
                                : QStringLiteral("rgba(%1, %2, %3, %4)")
                                      .arg(color.red())
                                      .arg(color.green())
                                      .arg(color.blue())
                                      .arg(color.alpha());
}
}  // namespace

QString UiResources::StyleSheet() const {
    // One pass over the sheet, copying the text between references whole: it is made on every
    // start, before the first paint.
    const QStringView sheet(styleSource_);
    static const QLatin1StringView kRes("res(");
    // Keyed by views into the colour table's own keys, which stay alive while this runs.
    QHash<QStringView, QString> colorTexts;
    for (const auto& [name, color] : colors_) colorTexts.insert(name, SheetColor(color));
    QString out;
    out.reserve(sheet.size() + sheet.size() / 4);
    qsizetype copied = 0;  // the sheet up to here is in out
    for (qsizetype i = 0; i < sheet.size();) {
        QString replacement;
        qsizetype next = i;  // where the text after the reference starts
        // An @ followed by no known colour name leaves next at i and stays plain text; with only
        // accent known, "@accentx" becomes that colour followed by "x".
        if (sheet[i] == u'@') {
            qsizetype end = i + 1;
            while (end < sheet.size() && IsNameChar(sheet[end])) ++end;
            // The longest colour name the text starts with, so "@accent_dark" is not taken as
            // "@accent" followed by "_dark".
            for (qsizetype length = end - i - 1; length > 0; --length) {
                const auto it = colorTexts.constFind(sheet.sliced(i + 1, length));
                if (it == colorTexts.constEnd()) continue;
                replacement = *it;
                next = i + 1 + length;
                break;
            }
        } else if (sheet[i] == u'r' && sheet.sliced(i).startsWith(kRes)) {
            // res(name) becomes url(path) with the name resolved through the index, and an
            // unlisted name gives url(); a res( without a closing parenthesis, or with an empty
            // name, stays as text.
            const qsizetype close = sheet.indexOf(u')', i + kRes.size());
            if (close > i + kRes.size()) {
                replacement =
                    "url(" +
                    Path(sheet.sliced(i + kRes.size(), close - i - kRes.size()).toString()) + ")";
                next = close + 1;
            }
        }
        // No reference starts here: move on one character without copying, so the plain text is
        // later appended in one piece.
        if (next == i) {
            ++i;
            continue;
        }
        // Appends the plain text since the last reference, then the replacement, and continues
        // after the reference.
        out += sheet.sliced(copied, i - copied);
        out += replacement;
        copied = i = next;
    }
    out += sheet.sliced(copied);
    return out;
}
