#pragma once
#include <iosfwd>

// Where the device layer's diagnostic lines go: standard error when the user asked for them
// (--verbose), else nowhere. Read when a channel is made, so set it first.
std::ostream& DeviceDiagnostics();
void SetDeviceDiagnosticsVerbose(bool verbose);
