#pragma once

// Why a file or device operation failed, as a short English phrase for the end of a message
// ("…could not be written: the disk is full"). The English text is the translation key: the
// window and kbdctl translate it through the "kbdconf" context of the translation file. Codes
// without a phrase of ours fall back to the C library's text (English).
const char* SystemReasonText(int error);
