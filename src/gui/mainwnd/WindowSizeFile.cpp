/*
 * Reads and writes window.xml with pugixml. Load and LoadFit each read the file anew, at most
 * kMaxFileBytes, and accept only values within the limits, giving nothing (or a scale of 0) for
 * the rest. Save rebuilds the whole document and writes it atomically, and SaveFit keeps the
 * stored size while replacing the fit.
 */
#include "mainwnd/WindowSizeFile.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <pugixml.hpp>

#include "base/NumberText.h"
#include "base/XmlText.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFileRead.h"

std::string WindowSizeFile::DefaultPath() { return UserConfigFolder() + "/window.xml"; }

namespace {

// False where the bounded read gives anything but Ok, or where pugixml cannot parse the text.
bool LoadWindow(const std::string& path, pugi::xml_document& doc) {
    std::string text;
    if (ReadFileBounded(path, WindowSizeFile::kMaxFileBytes, text) != FileReadResult::Ok)
        return false;
    return static_cast<bool>(doc.load_buffer(text.data(), text.size()));
}

bool ValidSide(int side) { return side > 0 && side <= WindowSizeFile::kMaxSide; }

// The whole attribute as one number, nothing else around it.
template <typename T>
std::optional<T> Number(const pugi::xml_attribute& attribute) {
    const std::string_view text = attribute.value();
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A coordinate on a desktop of screens at most kMaxSide wide, left of or above the primary one too.
std::optional<int> Coordinate(const pugi::xml_attribute& attribute) {
    const auto value = Number<int>(attribute);
    // 4 × 16384 allows up to ±65536, so screens left of or above the primary one fit as well.
    if (!value || std::abs(*value) > 4 * WindowSizeFile::kMaxSide) return std::nullopt;
    return value;
}

// A missing, unreadable, zero, negative or above-kMaxScale value gives 0, which is read as not
// known.
double Scale(const pugi::xml_attribute& attribute) {
    const double value = Number<double>(attribute).value_or(0);
    return value > 0 && value <= WindowSizeFile::kMaxScale ? value : 0;
}

// to_chars without a format gives the shortest text that reads back, so 1.25 is written as "1.25".
// On failure the text is empty, which Scale reads back as 0.
std::string ScaleText(double scale) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, scale);
    return error == std::errc() ? std::string(text, end) : std::string();
}

// Names and versions as this program writes them: short, of letters, digits, '.', '_' and '-'.
bool ValidWord(const std::string& word) {
    if (word.empty() || word.size() > 32) return false;
    for (const char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

}  // namespace

std::optional<WindowSizeFile::Size> WindowSizeFile::Load() const {
    pugi::xml_document doc;
    if (!LoadWindow(path_, doc)) return std::nullopt;
    const pugi::xml_node window = doc.child("window");
    Size size{ParseDecimal32(window.attribute("width").value()),
              ParseDecimal32(window.attribute("height").value())};
    // Width and height must both lie within 1..kMaxSide, and x and y are kept only as a pair.
    if (!ValidSide(size.width) || !ValidSide(size.height)) return std::nullopt;
    const auto x = Coordinate(window.attribute("x"));
    const auto y = Coordinate(window.attribute("y"));
    if (x && y) size.position = Point{*x, *y};
    size.scale = Scale(window.attribute("scale"));
    return size;
}

std::optional<WindowSizeFile::Fit> WindowSizeFile::LoadFit() const {
    pugi::xml_document doc;
    if (!LoadWindow(path_, doc)) return std::nullopt;
    const pugi::xml_node node = doc.child("window").child("fit");
    Fit fit{node.attribute("language").value(), node.attribute("version").value(),
            ParseDecimal32(node.attribute("width").value()),
            ParseDecimal32(node.attribute("height").value()),
            ParseDecimal32(node.attribute("lighting").value())};
    // lighting may be 0 while width and height must be positive. A fit of another language or
    // version is still returned; Start compares those.
    if (!ValidWord(fit.language) || !ValidWord(fit.version) || !ValidSide(fit.width) ||
        !ValidSide(fit.height) || fit.lighting < 0 || fit.lighting > kMaxSide)
        return std::nullopt;
    return fit;
}

// Every attribute is written afresh, so a field left out here is gone from the file, and a fit
// whose words would not read back is left out.
bool WindowSizeFile::Save(Size size, const std::optional<Fit>& fit) const {
    pugi::xml_document doc;
    pugi::xml_node window = doc.append_child("window");
    window.append_attribute("width") = size.width;
    window.append_attribute("height") = size.height;
    if (size.position) {
        window.append_attribute("x") = size.position->x;
        window.append_attribute("y") = size.position->y;
    }
    // pugixml would write a double with 17 digits; the shortest text that reads back is kinder.
    if (size.scale > 0 && size.scale <= kMaxScale)
        window.append_attribute("scale") = ScaleText(size.scale).c_str();
    if (fit && ValidWord(fit->language) && ValidWord(fit->version)) {
        pugi::xml_node node = window.append_child("fit");
        node.append_attribute("language") = fit->language.c_str();
        node.append_attribute("version") = fit->version.c_str();
        node.append_attribute("width") = fit->width;
        node.append_attribute("height") = fit->height;
        node.append_attribute("lighting") = fit->lighting;
    }
    return EnsureFolderFor(path_) && WriteFileAtomically(path_, XmlText(doc, "  "), FileRole::Own);
}

// Uses the stored size where it loads, else `size`; any earlier fit is replaced.
bool WindowSizeFile::SaveFit(const Fit& fit, Size size) const {
    return Save(Load().value_or(size), fit);
}
