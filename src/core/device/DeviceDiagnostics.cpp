#include "device/DeviceDiagnostics.h"

#include <atomic>
#include <iostream>
#include <ostream>

namespace {

std::atomic<bool> verbose{false};

// A stream without a buffer: every write fails at once and costs nothing.
std::ostream& Discard() {
    static std::ostream nowhere(nullptr);
    return nowhere;
}

}  // namespace

std::ostream& DeviceDiagnostics() { return verbose ? std::cerr : Discard(); }

void SetDeviceDiagnosticsVerbose(bool on) { verbose = on; }
