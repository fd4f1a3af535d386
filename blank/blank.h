/*
 * blank.h: the Blank Screen saver's own ids and procedures.
 *
 * The saver module fills the shared text buffers from its string table,
 * keeps the protection flag in its section of control.ini, keeps the saver
 * window black, and runs its setup dialog. The shell's header gives the
 * shared ids (strings, the password dialogs, the configure dialog's id).
 */
#ifndef BLANK_H
#define BLANK_H

#include <windows.h>

#include "scrnsave.h"

/* Controls of the setup dialog */
#define IDC_PWPROTECTED 108
#define IDC_SETPASSWORD 109
#define IDC_SETUPHELP 110

/* Posted by the setup dialog to itself when the settings it read as it
 * opened could not be read: it shows the notice once it shows itself. */
#define WM_READFAILED (WM_USER + 11)
/* Posted by it when the window system lets the keyboard and the pointer be
 * taken from a locked screen (GetInputWarning): that notice comes next. */
#define WM_INPUTWARNING (WM_USER + 12)

/* Settings */
void GetIniEntries(void);
void GetIniSettings(void);
BOOL WriteProfileInt(LPCSTR szSection, LPCSTR szKey, SHORT i);

#endif /* BLANK_H */
