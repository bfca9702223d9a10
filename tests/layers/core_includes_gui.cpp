// A core file including the window: must not compile.
#include "mainwnd/CMainDlg.h"
