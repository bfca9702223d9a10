/*
 * Loads and stores the assignment dialog's eight integer settings as attributes of one "macro"
 * element. A single table pairs each attribute name with its member, so reading, writing and the
 * attribute order all follow it. The file constructor and Parse both go through ReadText, which
 * changes fields only when the text parses and holds a "macro" element. instance() builds the
 * shared record from DefaultPath on its first call, and Save writes the whole record each time.
 */
#include "macro/AssignmentDialogState.h"

#include <pugixml.hpp>

#include "base/NumberText.h"
#include "base/XmlText.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFileRead.h"

namespace {

// Pairs an attribute name with a pointer to its member, so that "this->*f.member" reaches that
// field of any record.
struct Field {
    const char* name;
    int32_t AssignmentDialogState::*member;
};

// The attribute order of the file.
constexpr Field kFields[] = {
    {"page", &AssignmentDialogState::page},         {"repeat", &AssignmentDialogState::repeat},
    {"delay", &AssignmentDialogState::delay},       {"dlymode", &AssignmentDialogState::dlymode},
    {"mediasel", &AssignmentDialogState::mediasel}, {"functsel", &AssignmentDialogState::functsel},
    {"sgcode", &AssignmentDialogState::sgcode},     {"groupsel", &AssignmentDialogState::groupsel},
};

}  // namespace

AssignmentDialogState::AssignmentDialogState(std::string filePath) : path(std::move(filePath)) {
    std::string text;
    // A failed or oversized read keeps the defaults, but path is still set, so a later Save
    // creates the file.
    if (ReadFileBounded(path, kMaxFileBytes, text) == FileReadResult::Ok) ReadText(std::move(text));
}

AssignmentDialogState AssignmentDialogState::Parse(std::string text) {
    AssignmentDialogState state;
    // Text over the file limit is ignored, as the constructor's bounded read would refuse it.
    if (text.size() <= kMaxFileBytes) state.ReadText(std::move(text));
    return state;
}

void AssignmentDialogState::ReadText(std::string text) {
    pugi::xml_document doc;
    // Parsing happens inside text's own buffer, which is why text is taken by value and moved in
    // by both callers.
    if (!doc.load_buffer_inplace(text.data(), text.size(), pugi::parse_default,
                                 pugi::encoding_auto))
        return;
    const pugi::xml_node macro = doc.child("macro");
    if (!macro) return;
    // An absent attribute reads as empty text, which is 0.
    for (const Field& f : kFields)
        this->*f.member = ParseDecimal32(macro.attribute(f.name).value());
}

AssignmentDialogState& AssignmentDialogState::instance() {
    // Never freed: the dialogs of the whole run share it.
    static AssignmentDialogState* state = new AssignmentDialogState(DefaultPath());
    return *state;
}

std::string AssignmentDialogState::DefaultPath() { return UserConfigFolder() + "/store.xml"; }

std::string AssignmentDialogState::Serialize() const {
    pugi::xml_document doc;
    pugi::xml_node macro = doc.append_child("macro");
    for (const Field& f : kFields) macro.append_attribute(f.name) = this->*f.member;
    return XmlText(doc);
}

bool AssignmentDialogState::Save() const {
    return EnsureFolderFor(path) && WriteFileAtomically(path, Serialize(), FileRole::Own);
}

bool AssignmentDialogState::NormalizeDelayMode() {
    // Only values of 3 or more are rewritten. For example, 5 becomes Real (0) and is saved, while
    // 2 or −1 return false with no write.
    if (dlymode < 3) return false;
    dlymode = DelayModeReal;
    Save();
    return true;
}
