/*
 * blank.cpp: the Blank Screen saver.
 *
 * Settings: GetIniEntries copies the string table into the shared buffers,
 * GetIniSettings reads the protection flag "PWProtected" from the saver's own
 * section of control.ini (named by string IDS_APPNAME, which the shell loads
 * into szAppName), WriteProfileInt writes it back. A control.ini that cannot
 * be read counts as unset, and the setup dialog says so when it opens; a
 * write that fails is said at once and keeps the dialog open.
 *
 * The saver window: black, and nothing more. It sets no timer and draws
 * nothing but its background, so between inputs the program sleeps in
 * GetMessage. Every message but the background erasure goes on to the
 * shell's DEFSCREENSAVERPROC, which holds the rules that end the saver and
 * the unlock prompt of a protected one.
 *
 * Setup dialog: the protection check box, the Set Password button that opens
 * the shell's change-password dialog, OK, Cancel and Help.
 */
#include <windows.h>

#include "blank.h"
#include "scrnsave.h"

/* Shared buffers that this module fills or owns. */
char szName[40] = "Blank Screen";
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

/* The notices about control.ini, wsprintf formats whose %s is
 * GetProfileFailure's text. */
char szNotSaved[120] = "The settings could not be saved in %s.\n\nCorrect this, and then try again, or choose Cancel.";
static char szUnreadable[160] =
    "The settings could not be read from %s.\n\nUntil they can be read, they count as unset: the screen saver is not "
    "password protected.";

/* Why the settings could not be read when the setup dialog opened. */
static char szReadFailure[300];
/* Why a locked screen may be opened whatever the saver does, when there is
 * a reason. */
static char szInputWarning[300];

SHORT bPassword;

/* Help was started from the setup dialog during this run. */
static BOOL bHelpCalled = FALSE;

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

/* Always into control.ini, never into the system's main settings file.
 * TRUE when it was written. */
BOOL WriteProfileInt(LPCSTR szSection, LPCSTR szKey, SHORT i) {
    char achBuf[40];

    /* Unsigned 16-bit decimal, as the profile readers expect it. */
    wsprintf(achBuf, "%u", (WORD)i);
    return WritePrivateProfileString(szSection, szKey, achBuf, szIniFile);
}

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

/* ---- The saver window ---- */

LRESULT CALLBACK ScreenSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    RECT rc;

    switch (msg) {
        case WM_CREATE:
            /* The shell's close check and the unlock prompt read these. */
            GetIniEntries();
            GetIniSettings();
            break;

        case WM_ERASEBKGND:
            GetClientRect(hWnd, &rc);
            FillRect((HDC)wParam, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
            return 0;
    }
    return DEFSCREENSAVERPROC(hWnd, msg, wParam, lParam);
}

/* ---- Setup dialog ---- */

BOOL WINAPI RegisterDialogClasses(HINSTANCE hInst) {
    /* The dialog uses only standard controls. */
    (void)hInst;
    return TRUE;
}

/* The system's help on screen savers, from its first page. */
static void SetupHelp(HWND hDlg) {
    bHelpCalled = WinHelp(hDlg, szHelpFile, HELP_CONTENTS, 0);
    if (!bHelpCalled) MessageBox(hDlg, szNoHelpMemory, szName, MB_OK);
}

static void EndSetup(HWND hDlg, BOOL fResult) {
    EndDialog(hDlg, fResult);
    if (bHelpCalled) WinHelp(hDlg, szHelpFile, HELP_QUIT, 0);
}

BOOL CALLBACK ScreenSaverConfigureDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    static HWND hSetPassword;
    static HWND hIDOK;

    (void)lParam;

    /* A help message of 0 was never registered: it is not WM_NULL's. */
    if (MyHelpMessage && msg == MyHelpMessage) {
        SetupHelp(hDlg);
        return FALSE;
    }

    switch (msg) {
        case WM_INITDIALOG:
            GetIniEntries();
            GetIniSettings();
            /* The notices wait until the dialog shows, so that they stand over
             * it, and come one after the other. */
            GetInputWarning(szInputWarning, sizeof(szInputWarning));
            if (GetProfileFailure(szReadFailure, sizeof(szReadFailure)))
                PostMessage(hDlg, WM_READFAILED, 0, 0);
            else if (szInputWarning[0])
                PostMessage(hDlg, WM_INPUTWARNING, 0, 0);
            /* The box has two states: any stored nonzero flag means
             * protected, as it does for the shell. */
            if (bPassword) bPassword = 1;

            SendDlgItemMessage(hDlg, IDC_PWPROTECTED, BM_SETCHECK, bPassword, 0);
            hSetPassword = GetDlgItem(hDlg, IDC_SETPASSWORD);
            EnableWindow(hSetPassword, bPassword);
            hIDOK = GetDlgItem(hDlg, IDOK);
            return TRUE;

        case WM_READFAILED:
            NoticeUnreadableSettings(hDlg);
            if (szInputWarning[0]) PostMessage(hDlg, WM_INPUTWARNING, 0, 0);
            return TRUE;

        case WM_INPUTWARNING:
            NoticeInputWarning(hDlg);
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    bPassword = (SHORT)IsDlgButtonChecked(hDlg, IDC_PWPROTECTED);
                    /* Protection with no password would let an empty Enter
                     * unlock the saver: the password is asked for first, and
                     * without one the dialog stays and stores nothing. */
                    if (bPassword && !PasswordStored()) {
                        ChangePasswordDialog(hDlg);
                        SendMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)hIDOK, 1L);
                        if (!PasswordStored()) return TRUE;
                    }
                    if (!WriteProfileInt(szAppName, szIsPassword, bPassword)) {
                        /* Not stored: the dialog stays, to try again or cancel. */
                        SettingsNotSaved(hDlg);
                        return TRUE;
                    }
                    EndSetup(hDlg, TRUE);
                    return TRUE;

                case IDCANCEL:
                    EndSetup(hDlg, FALSE);
                    return TRUE;

                case IDC_PWPROTECTED:
                    /* The box has already flipped itself; follow it. */
                    bPassword ^= 1;
                    CheckDlgButton(hDlg, IDC_PWPROTECTED, bPassword);
                    EnableWindow(hSetPassword, bPassword);
                    return FALSE;

                case IDC_SETPASSWORD:
                    ChangePasswordDialog(hDlg);
                    SendMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)hIDOK, 1L);
                    return FALSE;

                case IDC_SETUPHELP:
                    SetupHelp(hDlg);
                    return FALSE;
            }
            return FALSE;
    }
    return FALSE;
}
