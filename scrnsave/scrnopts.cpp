/*
 * scrnopts.cpp: the optional part of the shell that keeps a saver module's
 * protection flag and runs the password options of its configure dialog.
 *
 * Settings: GetIniEntries copies the string table into the shared buffers,
 * GetIniSettings reads the protection flag "PWProtected" from the saver's own
 * section of control.ini, WriteProfileInt writes it back. A control.ini that
 * cannot be read counts as unset, and the configure dialog says so when it
 * opens; a write that fails is said at once and keeps the dialog open.
 *
 * The password options: the protection check box and the Set Password
 * button, which is enabled only while the box is checked.
 */
#include <windows.h>

#include "scrnopts.h"
#include "scrnsave.h"

/* Shared buffers that this part fills. */
char szIniFile[13];
char szIsPassword[22];
char szScreenSaver[22];
char szPassword[16];
char szDifferentPW[255];
char szChangePW[30];
char szBadOldPW[255];
char szEmptyPW[255];
char szHelpFile[13];
char szNoHelpMemory[255];

SHORT bPassword;

/* The notice of a control.ini that could not be read, a wsprintf format
 * whose %s is GetProfileFailure's text. */
static char szUnreadable[160] =
    "The settings could not be read from %s.\n\nUntil they can be read, they count as unset: the screen saver is not "
    "password protected.";

/* Why the settings could not be read when the configure dialog opened. */
static char szReadFailure[300];
/* Why a locked screen may be opened whatever the saver does, when there is
 * a reason. */
static char szInputWarning[300];

/* The open configure dialog's Set Password and OK buttons. */
static HWND hSetPassword;
static HWND hIDOK;

/* ---- Settings ---- */

void GetIniEntries(void) {
    LoadString(hMainInstance, IDS_ISPASSWORD, szIsPassword, sizeof(szIsPassword));
    LoadString(hMainInstance, IDS_INIFILE, szIniFile, sizeof(szIniFile));
    LoadString(hMainInstance, IDS_SCREENSAVER, szScreenSaver, sizeof(szScreenSaver));
    LoadString(hMainInstance, IDS_PASSWORD, szPassword, sizeof(szPassword));
    LoadString(hMainInstance, IDS_DIFFERENTPW, szDifferentPW, sizeof(szDifferentPW));
    LoadString(hMainInstance, IDS_CHANGEPW, szChangePW, sizeof(szChangePW));
    LoadString(hMainInstance, IDS_BADOLDPW, szBadOldPW, sizeof(szBadOldPW));
    LoadString(hMainInstance, IDS_EMPTYPW, szEmptyPW, sizeof(szEmptyPW));
    LoadString(hMainInstance, IDS_HELPFILE, szHelpFile, sizeof(szHelpFile));
    LoadString(hMainInstance, IDS_NOHELPMEMORY, szNoHelpMemory, sizeof(szNoHelpMemory));
}

void GetIniSettings(void) {
    bPassword = (SHORT)GetPrivateProfileInt(szAppName, szIsPassword, 0, szIniFile);
}

BOOL WriteProfileInt(LPCSTR szSection, LPCSTR szKey, SHORT i) {
    char achBuf[40];

    /* Unsigned 16-bit decimal, as the profile readers expect it. */
    wsprintf(achBuf, "%u", (WORD)i);
    return WritePrivateProfileString(szSection, szKey, achBuf, szIniFile);
}

/* ---- Notices ---- */

/* The notice that control.ini exists but could not be read: the dialog then
 * shows defaults that may not be what the user set. */
static void NoticeUnreadableSettings(HWND hDlg) {
    char szText[sizeof(szUnreadable) + sizeof(szReadFailure)];

    wsprintf(szText, szUnreadable, (LPSTR)szReadFailure);
    MessageBox(hDlg, szText, szName, MB_OK | MB_ICONEXCLAMATION);
}

/* The notice that the window system can take the keyboard and the pointer
 * from a locked screen. */
static void NoticeInputWarning(HWND hDlg) {
    MessageBox(hDlg, szInputWarning, szName, MB_OK | MB_ICONEXCLAMATION);
}

/* ---- The password options ---- */

void InitPasswordOptions(HWND hDlg) {
    GetIniEntries();
    GetIniSettings();
    /* The notices wait until the dialog shows, so that they stand over it,
     * and come one after the other. */
    GetInputWarning(szInputWarning, sizeof(szInputWarning));
    if (GetProfileFailure(szReadFailure, sizeof(szReadFailure)))
        PostMessage(hDlg, WM_READFAILED, 0, 0);
    else if (szInputWarning[0])
        PostMessage(hDlg, WM_INPUTWARNING, 0, 0);
    /* The box has two states: any stored nonzero flag means protected, as
     * it does for the shell. */
    if (bPassword) bPassword = 1;

    SendDlgItemMessage(hDlg, IDC_PWPROTECTED, BM_SETCHECK, bPassword, 0);
    hSetPassword = GetDlgItem(hDlg, IDC_SETPASSWORD);
    EnableWindow(hSetPassword, bPassword);
    hIDOK = GetDlgItem(hDlg, IDOK);
}

/* The change-password dialog, and the focus back on OK after it. */
static void SetPassword(HWND hDlg) {
    ChangePasswordDialog(hDlg);
    SendMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)hIDOK, 1L);
}

BOOL PasswordOptionsMessage(HWND hDlg, UINT msg, WPARAM wParam, BOOL FAR* lpfResult) {
    switch (msg) {
        case WM_READFAILED:
            NoticeUnreadableSettings(hDlg);
            if (szInputWarning[0]) PostMessage(hDlg, WM_INPUTWARNING, 0, 0);
            *lpfResult = TRUE;
            return TRUE;

        case WM_INPUTWARNING:
            NoticeInputWarning(hDlg);
            *lpfResult = TRUE;
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDC_PWPROTECTED:
                    /* The box has already flipped itself; follow it. */
                    bPassword ^= 1;
                    CheckDlgButton(hDlg, IDC_PWPROTECTED, bPassword);
                    EnableWindow(hSetPassword, bPassword);
                    *lpfResult = FALSE;
                    return TRUE;

                case IDC_SETPASSWORD:
                    SetPassword(hDlg);
                    *lpfResult = FALSE;
                    return TRUE;
            }
            break;
    }
    return FALSE;
}

BOOL SavePasswordOptions(HWND hDlg) {
    bPassword = (SHORT)IsDlgButtonChecked(hDlg, IDC_PWPROTECTED);
    /* Protection with no password would let an empty Enter unlock the saver:
     * the password is asked for first, and without one the dialog stays and
     * stores nothing. */
    if (bPassword && !PasswordStored()) {
        SetPassword(hDlg);
        if (!PasswordStored()) return FALSE;
    }
    if (!WriteProfileInt(szAppName, szIsPassword, bPassword)) {
        /* Not stored: the dialog stays, to try again or cancel. */
        SettingsNotSaved(hDlg);
        return FALSE;
    }
    return TRUE;
}
