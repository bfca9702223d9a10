#pragma once
#include <functional>
#include <memory>

class CMainDlg;
class HidBackend;
class KeyboardRecord;
class UdevDeviceWatcher;

// The program's widget classes, added to the layout loader in this order: shellnotifyicon,
// cbimg, page2, tabctrl2, anmimg, editex, radioex, checkex. A class already registered stays.
// The keyboard picture's layout attributes (bg, chking, chked: image resources; crdxml: a file
// beside the program or "@string/name") are resolved through UiResources::Current().
void RegisterProgramClasses();

// Prepares the decode of a picture image resource ahead of the layout: the returned work decodes
// it (meant for another thread); the picture, when the layout makes it, takes the result or waits
// for the rest. Call after UiResources::SetCurrent.
std::function<void()> PreloadPictureImage(const char* imageId);

// The emulated keyboard behind --demo, with the memory it shares with kbdctl --demo. A picture
// of the window (keepMemory false) starts from factory settings and leaves the user's demo
// keyboard alone, unless KBDCONF_EMULATOR_STATE names a file.
std::unique_ptr<HidBackend> MakeDemoBackend(bool keepMemory);

// Gives the emulated keyboard a key of each kind (W a macro, F2 a key chord, Caps Lock remapped,
// F1 a media key) and one assigned elsewhere (F5), and the record those details (when given), so
// pictures of the window show the marks. Does nothing to other backends.
void SeedDemoAssignments(HidBackend& backend, KeyboardRecord* record);

// Connects the window to the system's device-change notices. nullptr (and nothing watched) with
// --demo or when the kernel's device events cannot be had.
std::unique_ptr<UdevDeviceWatcher> StartDeviceWatch(CMainDlg& window, bool demo);
