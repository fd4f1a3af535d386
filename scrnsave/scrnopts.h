/*
 * scrnopts.h: an optional part of the saver shell, the settings and the
 * password options of a saver module whose one setting is the protection
 * flag.
 *
 * A module that links this part leaves to it the shared text buffers of
 * scrnsave.h but its own two (szName and szNotSaved) and the flag bPassword:
 * GetIniEntries fills the buffers from the module's string table,
 * GetIniSettings reads the flag "PWProtected" from the saver's own section
 * of control.ini (szAppName), and WriteProfileInt writes a number there. A
 * control.ini that cannot be read counts as unset.
 *
 * The module's configure dialog carries the password options: the check box
 * IDC_PWPROTECTED and the button IDC_SETPASSWORD, which opens the shell's
 * change-password dialog. Its procedure calls InitPasswordOptions at
 * WM_INITDIALOG, hands every other message to PasswordOptionsMessage before
 * it looks at it, and calls SavePasswordOptions when OK is chosen. The part
 * posts the dialog WM_READFAILED and WM_INPUTWARNING for its notices, which
 * come once the dialog shows, one after the other.
 */
#ifndef BRIVEL_SCRNOPTS_H
#define BRIVEL_SCRNOPTS_H

#include <windows.h>

/* Controls of the configure dialog's password options */
#define IDC_PWPROTECTED 108
#define IDC_SETPASSWORD 109

/* Posted by the configure dialog to itself when the settings it read as it
 * opened could not be read: it shows the notice once it shows itself. */
#define WM_READFAILED (WM_USER + 11)
/* Posted by it when the window system lets the keyboard and the pointer be
 * taken from a locked screen (GetInputWarning): that notice comes next. */
#define WM_INPUTWARNING (WM_USER + 12)

/* ---- Settings ---- */
void GetIniEntries(void);
void GetIniSettings(void);
/* Always into control.ini, never into the system's main settings file, as
 * an unsigned 16-bit decimal. TRUE when it was written. */
BOOL WriteProfileInt(LPCSTR szSection, LPCSTR szKey, SHORT i);

/* ---- The configure dialog's password options ---- */
/* At WM_INITDIALOG: reads the entries and the flag, shows the flag in the
 * check box (any stored nonzero flag means protected) and enables the Set
 * Password button with it, and posts the notices that are due. */
void InitPasswordOptions(HWND hDlg);
/* TRUE when the message was the password options' (a notice, the check box
 * or the Set Password button): the dialog procedure then returns *lpfResult. */
BOOL PasswordOptionsMessage(HWND hDlg, UINT msg, WPARAM wParam, BOOL FAR* lpfResult);
/* At OK: stores the check box's flag, after asking for a password when the
 * saver is to be protected and none is stored. TRUE when it was stored and
 * the dialog may end; FALSE when the dialog stays (no password was set, or
 * the write failed and has been said). */
BOOL SavePasswordOptions(HWND hDlg);

#endif /* BRIVEL_SCRNOPTS_H */
