// Layout documents (.ui): whatever the bytes, building gives a widget tree or a refusal with its
// reason, translating it again and destroying it neither crashes nor hangs, and a refusal leaves
// nothing behind.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstddef>
#include <cstdint>

#include "toolkit/UiLoader.h"
#include "toolkit/UiResources.h"

namespace {
UiResources* g_resources = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    UiLoader::RegisterToolkitClasses();
    g_resources = new UiResources;  // layouts given as bytes need no folder
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QWidget parent;
    UiLoader loader(*g_resources);
    QString error;
    QWidget* root = loader.Load(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
        &parent, &error);
    if (!root) {
        if (error.isEmpty() || !parent.findChildren<QObject*>().isEmpty()) __builtin_trap();
        return 0;
    }
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&parent, &change);
    return 0;
}
