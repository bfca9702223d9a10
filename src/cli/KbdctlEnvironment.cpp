/*
 * Builds the environment kbdctl runs in by default: the output streams, the paths of the
 * configuration, translation, macro library, record and sequence lock, the language kept by the
 * window if any, the window's socket path, and a factory that makes the hidapi backend.
 */
#include "KbdctlEnvironment.h"

#include <iostream>
#include <pugixml.hpp>

#include "config/AppConfig.h"
#include "config/RememberedLanguage.h"
#include "device/hidapi/HidapiBackend.h"
#include "macro/MacroLibrary.h"
#include "platform/AppPaths.h"
#include "platform/ApplicationFolder.h"
#include "platform/SequenceLock.h"
#include "record/RecordFile.h"

namespace {

// The name of the window's single-instance socket: the string table's first entry, as the window
// reads it.
std::string InstanceName(const std::string& resourceFolder) {
    pugi::xml_document doc;
    // Returns empty when the file cannot be loaded; the socket path is then left unset.
    if (!doc.load_file((resourceFolder + "/uires/values/string.xml").c_str())) return {};
    std::string first;
    for (pugi::xml_node s : doc.child("string").children()) {
        if (s.type() != pugi::node_element) continue;
        // The entry chosen is the element whose name sorts lowest byte by byte, not the first in
        // file order: of <b/> then <a/>, a is kept.
        if (first.empty() || std::string(s.name()) < first) first = s.name();
    }
    return first.empty()
               ? std::string()
               : std::string(doc.child("string").child(first.c_str()).attribute("value").value());
}

}  // namespace

KbdctlEnvironment KbdctlEnvironment::Default(std::ostream& out, std::ostream& err) {
    KbdctlEnvironment env;
    env.out = &out;
    env.err = &err;
    const std::string folder = ResourceFolder();
    env.configPath = AppConfig::PathOf("config.xml");
    env.translationFile = folder + "/uires/lang/lang_cn.xml";
    // The language chosen in the window's menu, where one was kept; else config.xml's.
    if (const std::optional<bool> chinese =
            RememberedLanguage(RememberedLanguage::DefaultPath()).Load())
        env.language = *chinese ? "cn" : "en";
    env.macroLibraryPath = MacroLibrary::DefaultPath();
    env.recordPath = RecordFile::DefaultPath();
    env.sequenceLockPath = SequenceLockPath();
    const std::string runtime = RuntimeFolder();
    const std::string instance = InstanceName(folder);
    // The socket path is set only when both the runtime folder and the instance name are known; an
    // empty path stops the change notice.
    if (!runtime.empty() && !instance.empty())
        env.instanceSocketPath = runtime + "/" + instance + ".socket";
    env.realBackend = [] { return std::make_unique<HidapiBackend>(); };
    return env;
}
