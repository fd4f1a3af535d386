/*
 * blank.cpp: the Blank Screen saver.
 *
 * Settings: the protection flag "PWProtected" in the saver's own section of
 * control.ini (named by string IDS_APPNAME, which the shell loads into
 * szAppName), kept by the shell's settings part (scrnopts.h), which also
 * runs the password options of the setup dialog.
 *
 * The saver window: black, and nothing more. It sets no timer and draws
 * nothing but its background, so between inputs the program sleeps in
 * GetMessage. Every message but the background erasure goes on to the
 * shell's DEFSCREENSAVERPROC, which holds the rules that end the saver and
 * the unlock prompt of a protected one.
 *
 * Setup dialog: the password options (the protection check box, the Set
 * Password button that opens the shell's change-password dialog), OK, Cancel
 * and Help.
 */
#include <windows.h>

#include "blank.h"
#include "scrnopts.h"
#include "scrnsave.h"

/* The shared buffers that the module owns; the shell's settings part
 * (scrnopts.cpp) fills the others. */
char szName[40] = "Blank Screen";

/* The notice of a failed write of control.ini, a wsprintf format whose %s is
 * GetProfileFailure's text. */
char szNotSaved[120] = "The settings could not be saved in %s.\n\nCorrect this, and then try again, or choose Cancel.";

/* Help was started from the setup dialog during this run. */
static BOOL bHelpCalled = FALSE;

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
    BOOL fResult;

    (void)lParam;

    /* A help message of 0 was never registered: it is not WM_NULL's. */
    if (MyHelpMessage && msg == MyHelpMessage) {
        SetupHelp(hDlg);
        return FALSE;
    }

    if (PasswordOptionsMessage(hDlg, msg, wParam, &fResult)) return fResult;

    switch (msg) {
        case WM_INITDIALOG:
            InitPasswordOptions(hDlg);
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    if (SavePasswordOptions(hDlg)) EndSetup(hDlg, TRUE);
                    return TRUE;

                case IDCANCEL:
                    EndSetup(hDlg, FALSE);
                    return TRUE;

                case IDC_SETUPHELP:
                    SetupHelp(hDlg);
                    return FALSE;
            }
            return FALSE;
    }
    return FALSE;
}
