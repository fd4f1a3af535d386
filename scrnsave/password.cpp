/*
 * password.cpp: the screen-saver password.
 *
 * A password is never kept in plain text: before it is stored in control.ini
 * ("Password" in the shared section "ScreenSaver") and before a typed one is
 * tested, ConvertString upper-cases it and scrambles it in place. The stored
 * value is never turned back; a typed password is right when its converted
 * form equals the stored value byte for byte.
 *
 * The scrambler runs every byte through guarded steps (TwiddleBits): XOR with
 * a mask, kept only when the result is an accepted code, so that no step ever
 * brings in a control character, a blank, "=", "[" or "]", which would not
 * survive a profile file, or the codes 0x7F to 0x9F but 0x91 and 0x92.
 *
 * Three dialogs live here: the unlock prompt (DLGGETPASSWORD) that a
 * protected saver runs before it ends, the incorrect-password notice it runs
 * after a wrong password (DLGINVALIDPASSWORD), and the change-password dialog
 * (DLGCHANGEPASSWORD) that the configure dialog opens.
 */
#include <windows.h>

#include "scrnsave.h"

/* The fixed mixing byte of the scrambler's first position in each pass.
 * Every stored password was made with it: changing it locks out all of them. */
#define PW_MIXBYTE 0x6E

/* Unlock prompt and incorrect-password notice. */
static BOOL bInvalidUp = FALSE;   /* the prompt is running the notice */
static BOOL bInvalidDone = FALSE; /* the notice has received its command */
static FARPROC lpInvalidProc;

/* Wrong passwords in a row at the prompt, and when the next try may come
 * (GetTickCount). A saver that a locker started takes both from the lock
 * (InitPasswordDelay), so that a saver started again keeps the wait. */
#define FIRST_DELAY 1000L
#define MAX_DELAY 30000L
static int nWrongTries = 0;
static DWORD dwNextTry = 0;

/* The unlock prompt gives up after this long without input (typing in its
 * field, the pointer moved or pressed over it), as Cancel would, and the
 * saver runs on. Opened while the wait after a wrong password runs, it says
 * how long is left in place of its text and takes no password until then. */
#define PROMPT_IDLE_TIME 30000L
#define ID_PROMPTIDLE 1
#define ID_PROMPTWAIT 2
static DWORD dwPromptInput;    /* GetTickCount of the prompt's last input */
static BOOL bPromptWaiting;    /* the prompt shows the wait */
static char szPromptText[256]; /* its own text, put back when the wait ends */

/* Change-password dialog. */
static HWND hOldEdit, hNewEdit, hRetypeEdit;
static HWND hOldLabel, hNewLabel, hRetypeLabel;
static HWND hOKButton;
static char szStoredPW[PASSWORDBUF]; /* as read when the dialog opened; decides its mode */
static BOOL bHelpCalled = FALSE;     /* result of the last Help request of the run */

BOOL TwiddleBits(BYTE FAR* lpByte, int nMask) {
    BYTE b = (BYTE)(*lpByte ^ (nMask & 0xFF));

    if (b <= 0x20 || b == '=' || b == '[' || b == ']') return FALSE;
    if (b >= 0x7F && b <= 0x90) return FALSE;
    if (b >= 0x93 && b <= 0x9F) return FALSE;
    *lpByte = b;
    return TRUE;
}

/* Forward over the string, then backward. The first position of a pass mixes
 * in the fixed byte; every other position its index and the neighbour that
 * the pass has just scrambled, so each byte depends on those before it (and,
 * after the second pass, on those after it). */
void Encrypt(LPSTR lpszPassword) {
    BYTE FAR* s = (BYTE FAR*)lpszPassword;
    int nLen = lstrlen(lpszPassword);
    int i;
    BYTE b;

    if (nLen <= 0) return;

    for (i = 0; i < nLen; i++) {
        b = s[i];
        TwiddleBits(&b, nLen);
        if (i == 0) {
            TwiddleBits(&b, PW_MIXBYTE);
        } else {
            TwiddleBits(&b, i);
            TwiddleBits(&b, s[i - 1]);
        }
        s[i] = b;
    }

    if (nLen < 2) return;

    for (i = nLen - 1; i >= 0; i--) {
        b = s[i];
        TwiddleBits(&b, nLen);
        if (i == nLen - 1) {
            TwiddleBits(&b, PW_MIXBYTE);
        } else {
            TwiddleBits(&b, i);
            TwiddleBits(&b, s[i + 1]);
        }
        s[i] = b;
    }
}

void ConvertString(LPSTR lpszPassword) {
    AnsiUpper(lpszPassword);
    Encrypt(lpszPassword);
}

/* Two converted passwords match only when they are the same bytes: letters
 * are already upper-cased before scrambling, and scrambled texts that differ
 * in the case of a letter come from different passwords. */
static BOOL SameStoredForm(LPCSTR lpsz1, LPCSTR lpsz2) {
    while (*lpsz1 && *lpsz1 == *lpsz2) {
        lpsz1++;
        lpsz2++;
    }
    return *lpsz1 == *lpsz2;
}

/* ---- Unlock prompt ---- */

/* The wait doubles with each wrong password in a row, up to MAX_DELAY. */
static void StartTryDelay(void) {
    LONG lDelay = FIRST_DELAY;
    int i;

    if (nWrongTries < 0x7FFF) nWrongTries++;
    for (i = 1; i < nWrongTries && lDelay < MAX_DELAY; i++) lDelay *= 2;
    if (lDelay > MAX_DELAY) lDelay = MAX_DELAY;
    dwNextTry = GetTickCount() + (DWORD)lDelay;
}

void InitPasswordDelay(void) {
    DWORD dwWait = 0;

    nWrongTries = GetLockerGuesses(&dwWait);
    dwNextTry = GetTickCount() + dwWait;
}

BOOL PasswordTryAllowed(void) {
    /* The difference, not the times themselves: the tick count wraps. */
    return nWrongTries == 0 || (LONG)(GetTickCount() - dwNextTry) >= 0;
}

/* Says in the prompt how many seconds of the wait are left, the first time
 * taking its field and OK away, and arms its timer for the next whole
 * second, so that the count goes down by one each time and the wait ends on
 * time. */
static void ShowTryWait(HWND hDlg) {
    HINSTANCE hInst = (HINSTANCE)GetWindowWord(hDlg, GWW_HINSTANCE);
    char szFormat[128];
    char szText[160];
    DWORD dwLeft = dwNextTry - GetTickCount();
    LONG lSeconds = (LONG)((dwLeft + 999) / 1000);

    if (!bPromptWaiting) {
        bPromptWaiting = TRUE;
        GetDlgItemText(hDlg, IDC_PROMPTTEXT, szPromptText, sizeof(szPromptText));
        EnableWindow(GetDlgItem(hDlg, IDC_PROMPTLABEL), FALSE);
        EnableWindow(GetDlgItem(hDlg, IDC_PROMPTEDIT), FALSE);
        EnableWindow(GetDlgItem(hDlg, IDOK), FALSE);
        /* Keys go nowhere meanwhile: Enter tries nothing, and Escape is
         * Cancel as ever. */
        SetFocus(GetDlgItem(hDlg, IDC_PROMPTTEXT));
    }
    szFormat[0] = '\0';
    LoadString(hInst, lSeconds == 1 ? IDS_TRYWAITONE : IDS_TRYWAIT, szFormat, sizeof(szFormat));
    wsprintf(szText, szFormat, lSeconds);
    SetDlgItemText(hDlg, IDC_PROMPTTEXT, szText);
    SetTimer(hDlg, ID_PROMPTWAIT, (UINT)(dwLeft - (DWORD)(lSeconds - 1) * 1000), NULL);
}

/* The wait is over: the prompt's own text, and its field takes the password. */
static void EndTryWait(HWND hDlg) {
    bPromptWaiting = FALSE;
    SetDlgItemText(hDlg, IDC_PROMPTTEXT, szPromptText);
    EnableWindow(GetDlgItem(hDlg, IDC_PROMPTLABEL), TRUE);
    EnableWindow(GetDlgItem(hDlg, IDC_PROMPTEDIT), TRUE);
    EnableWindow(GetDlgItem(hDlg, IDOK), TRUE);
    SetFocus(GetDlgItem(hDlg, IDC_PROMPTEDIT));
}

/* Input at the prompt: its idle time starts again. */
static void PromptInput(HWND hDlg) {
    dwPromptInput = GetTickCount();
    SetTimer(hDlg, ID_PROMPTIDLE, (UINT)PROMPT_IDLE_TIME, NULL);
}

/* Closes the prompt as its Cancel button does. */
static void CancelPrompt(HWND hDlg) {
    KillTimer(hDlg, ID_PROMPTIDLE);
    KillTimer(hDlg, ID_PROMPTWAIT);
    bPromptWaiting = FALSE;
    GetSystemMenu(hDlg, TRUE);
    EndDialog(hDlg, FALSE);
}

static void OpenPrompt(HWND hDlg) {
    RECT rc;
    SHORT cxScreen, cyScreen;

    SendDlgItemMessage(hDlg, IDC_PROMPTICON, STM_SETICON, (WPARAM)LoadIcon(0, IDI_EXCLAMATION), 0);
    SetWindowText(hDlg, szName);

    /* Centre on the screen, keeping the size. */
    GetWindowRect(hDlg, &rc);
    cxScreen = (SHORT)GetSystemMetrics(SM_CXSCREEN);
    cyScreen = (SHORT)GetSystemMetrics(SM_CYSCREEN);
    MoveWindow(hDlg, (SHORT)(cxScreen / 2 + (SHORT)(rc.left - rc.right) / 2),
               (SHORT)(cyScreen / 2 + (SHORT)(rc.top - rc.bottom) / 2), (SHORT)(rc.right - rc.left),
               (SHORT)(rc.bottom - rc.top), FALSE);

    PostMessage(GetDlgItem(hDlg, IDC_PROMPTEDIT), EM_LIMITTEXT, MAXPASSWORD, 0);
    ShowWindow(hDlg, SW_SHOWNORMAL);
    EnableMenuItem(GetSystemMenu(hDlg, FALSE), SC_CLOSE, MF_DISABLED | MF_GRAYED);
    bPromptWaiting = FALSE;
    if (!PasswordTryAllowed()) ShowTryWait(hDlg);
    PromptInput(hDlg);
}

/* OK in the prompt: TRUE and the prompt ends when the typed password matches
 * the stored one; otherwise the notice, then the prompt ends with FALSE. */
static BOOL CheckPassword(HWND hDlg, HINSTANCE hInst) {
    char szTyped[PASSWORDBUF];
    char szStored[PASSWORDBUF];
    BOOL fRight;

    /* Enter during the wait tries nothing. */
    if (bPromptWaiting || !PasswordTryAllowed()) return TRUE;

    szTyped[0] = '\0';
    szStored[0] = '\0';
    GetDlgItemText(hDlg, IDC_PROMPTEDIT, szTyped, sizeof(szTyped));
    GetPrivateProfileString(szScreenSaver, szPassword, "", szStored, sizeof(szStored), szIniFile);
    ConvertString(szTyped);
    fRight = SameStoredForm(szStored, szTyped);
    SecureZeroMemory(szTyped, sizeof(szTyped));
    SecureZeroMemory(szStored, sizeof(szStored));

    KillTimer(hDlg, ID_PROMPTIDLE);
    if (fRight) {
        nWrongTries = 0;
        EndDialog(hDlg, TRUE);
        return TRUE;
    }

    /* The locker counts the guess before the notice shows: a saver that
     * dies with the notice up has still spent it. */
    ReportToLocker(LOCKER_WRONGPASSWORD);

    /* The flag goes up before the notice exists, so that the prompt lets its
     * own notice take the activation. */
    bInvalidUp = TRUE;
    lpInvalidProc = MakeProcInstance((FARPROC)DLGINVALIDPASSWORD, hInst);
    if (lpInvalidProc) {
        DialogBox(hInst, MAKEINTRESOURCE(IDD_INVALIDPASSWORD), hDlg, (DLGPROC)lpInvalidProc);
        FreeProcInstance(lpInvalidProc);
        lpInvalidProc = NULL;
    }
    bInvalidUp = FALSE;
    StartTryDelay();

    GetSystemMenu(hDlg, TRUE);
    EndDialog(hDlg, FALSE);
    return FALSE;
}

/* While it is up (and its notice is not) the prompt keeps the activation and
 * refuses the system commands that would switch away from it. */
BOOL CALLBACK DLGGETPASSWORD(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    HINSTANCE hInst = (HINSTANCE)GetWindowWord(hDlg, GWW_HINSTANCE);

    switch (msg) {
        case WM_INITDIALOG:
            OpenPrompt(hDlg);
            /* A prompt that shows the wait has put the focus on its text. */
            return !bPromptWaiting;

        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case WM_NCACTIVATE:
            if (wParam == 0 && !bInvalidUp) return TRUE;
            return FALSE;

        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    return CheckPassword(hDlg, hInst);
                case IDCANCEL:
                    CancelPrompt(hDlg);
                    return FALSE;
                case IDC_PROMPTEDIT:
                    if (HIWORD(lParam) == EN_CHANGE) PromptInput(hDlg);
                    return FALSE;
            }
            return FALSE;

        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            PromptInput(hDlg);
            return FALSE;

        case WM_TIMER:
            if (wParam == ID_PROMPTWAIT) {
                KillTimer(hDlg, ID_PROMPTWAIT);
                if (PasswordTryAllowed())
                    EndTryWait(hDlg);
                else
                    ShowTryWait(hDlg);
            } else if (wParam == ID_PROMPTIDLE && GetTickCount() - dwPromptInput >= (DWORD)PROMPT_IDLE_TIME) {
                CancelPrompt(hDlg);
            }
            return TRUE;

        case WM_SYSCOMMAND:
            switch (wParam) {
                case SC_NEXTWINDOW:
                case SC_PREVWINDOW:
                    return bInvalidUp ? FALSE : TRUE;
                case SC_CLOSE:
                case SC_TASKLIST:
                case SC_HOTKEY:
                    return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

/* Until it is dismissed the notice keeps its active caption and refuses to
 * switch windows; any command dismisses it. */
BOOL CALLBACK DLGINVALIDPASSWORD(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;

    switch (msg) {
        case WM_INITDIALOG:
            bInvalidDone = FALSE;
            SendDlgItemMessage(hDlg, IDC_PROMPTICON, STM_SETICON, (WPARAM)LoadIcon(0, IDI_HAND), 0);
            ShowWindow(hDlg, SW_SHOWNORMAL);
            SetWindowText(hDlg, szName);
            return TRUE;

        case WM_COMMAND:
            bInvalidDone = TRUE;
            EndDialog(hDlg, TRUE);
            return TRUE;

        case WM_NCACTIVATE:
            if (wParam == 0 && !bInvalidDone) return TRUE;
            return FALSE;

        case WM_SYSCOMMAND:
            switch (wParam) {
                case SC_NEXTWINDOW:
                case SC_PREVWINDOW:
                case SC_TASKLIST:
                case SC_HOTKEY:
                    return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

/* ---- Change-password dialog ---- */

/* Set mode when no password is stored (type the new one twice), change mode
 * when one is (type the old one first). */
static void OpenChangePassword(HWND hDlg) {
    hOldEdit = GetDlgItem(hDlg, IDC_OLDEDIT);
    hNewEdit = GetDlgItem(hDlg, IDC_NEWEDIT);
    hRetypeEdit = GetDlgItem(hDlg, IDC_RETYPEEDIT);
    hOKButton = GetDlgItem(hDlg, IDOK);
    hOldLabel = GetDlgItem(hDlg, IDC_OLDLABEL);
    hNewLabel = GetDlgItem(hDlg, IDC_NEWLABEL);
    hRetypeLabel = GetDlgItem(hDlg, IDC_RETYPELABEL);

    PostMessage(hOldEdit, EM_LIMITTEXT, MAXPASSWORD, 0);
    PostMessage(hNewEdit, EM_LIMITTEXT, MAXPASSWORD, 0);
    PostMessage(hRetypeEdit, EM_LIMITTEXT, MAXPASSWORD, 0);

    szStoredPW[0] = '\0';
    GetPrivateProfileString(szScreenSaver, szPassword, "", szStoredPW, sizeof(szStoredPW), szIniFile);

    if (szStoredPW[0]) {
        EnableWindow(hNewEdit, FALSE);
        EnableWindow(hNewLabel, FALSE);
        EnableWindow(hRetypeEdit, FALSE);
        EnableWindow(hRetypeLabel, FALSE);
        SetFocus(hOldEdit);
    } else {
        EnableWindow(hOldEdit, FALSE);
        EnableWindow(hOldLabel, FALSE);
        SendMessage(hDlg, DM_SETDEFID, IDCANCEL, 0);
        EnableWindow(hOKButton, FALSE);
        SetFocus(hNewEdit);
    }
}

/* The new fields are usable only while the Old field holds text. */
static void OldFieldChanged(HWND hDlg) {
    char szBuf[PASSWORDBUF];
    BOOL fEnable;

    szBuf[0] = '\0';
    GetDlgItemText(hDlg, IDC_OLDEDIT, szBuf, sizeof(szBuf));
    fEnable = szBuf[0] ? TRUE : FALSE;
    SecureZeroMemory(szBuf, sizeof(szBuf));
    EnableWindow(hNewEdit, fEnable);
    EnableWindow(hNewLabel, fEnable);
    EnableWindow(hRetypeEdit, fEnable);
    EnableWindow(hRetypeLabel, fEnable);
}

/* In set mode OK is usable, and the default, only while the New field holds
 * text; in change mode OK stays usable. */
static void NewFieldChanged(HWND hDlg) {
    char szBuf[PASSWORDBUF];
    BOOL fText;

    szBuf[0] = '\0';
    GetDlgItemText(hDlg, IDC_NEWEDIT, szBuf, sizeof(szBuf));
    fText = szBuf[0] ? TRUE : FALSE;
    SecureZeroMemory(szBuf, sizeof(szBuf));
    if (szStoredPW[0]) {
        EnableWindow(hOKButton, TRUE);
    } else {
        SendMessage(hDlg, DM_SETDEFID, fText ? IDOK : IDCANCEL, 0);
        EnableWindow(hOKButton, fText);
    }
}

/* The three buffers of ConfirmPassword, wiped before any dialog runs. */
static void WipeConfirmBuffers(LPSTR szOld, LPSTR szNew, LPSTR szRetype) {
    SecureZeroMemory(szOld, PASSWORDBUF);
    SecureZeroMemory(szNew, PASSWORDBUF);
    SecureZeroMemory(szRetype, PASSWORDBUF);
}

/* OK: check the old password (change mode), then that New and Retype agree,
 * then store the conversion of the new one. TRUE when it was stored. */
static BOOL ConfirmPassword(HWND hDlg) {
    char szOld[PASSWORDBUF];
    char szNew[PASSWORDBUF];
    char szRetype[PASSWORDBUF];
    BOOL fStored;

    szOld[0] = '\0';
    szNew[0] = '\0';
    szRetype[0] = '\0';
    GetDlgItemText(hDlg, IDC_OLDEDIT, szOld, sizeof(szOld));
    ConvertString(szOld);
    GetDlgItemText(hDlg, IDC_NEWEDIT, szNew, sizeof(szNew));
    GetDlgItemText(hDlg, IDC_RETYPEEDIT, szRetype, sizeof(szRetype));

    if (szStoredPW[0] && !SameStoredForm(szOld, szStoredPW)) {
        WipeConfirmBuffers(szOld, szNew, szRetype);
        MessageBox(hDlg, szBadOldPW, szChangePW, MB_ICONHAND);
        SetDlgItemText(hDlg, IDC_NEWEDIT, "");
        SetDlgItemText(hDlg, IDC_RETYPEEDIT, "");
        SetDlgItemText(hDlg, IDC_OLDEDIT, "");
        SetFocus(hOldEdit);
        return FALSE;
    }

    /* Typed twice alike but for case is the same password: it is upper-cased
     * before it is stored. */
    if (lstrcmpi(szNew, szRetype)) {
        WipeConfirmBuffers(szOld, szNew, szRetype);
        MessageBox(hDlg, szDifferentPW, szChangePW, MB_ICONHAND);
        SetDlgItemText(hDlg, IDC_NEWEDIT, "");
        SetDlgItemText(hDlg, IDC_RETYPEEDIT, "");
        SetFocus(hNewEdit);
        return FALSE;
    }

    /* An empty password under protection would let an empty Enter unlock
     * the saver: it is refused while the box is checked. */
    if (bPassword && !szNew[0]) {
        WipeConfirmBuffers(szOld, szNew, szRetype);
        MessageBox(hDlg, szEmptyPW, szChangePW, MB_ICONHAND);
        SetFocus(hNewEdit);
        return FALSE;
    }

    ConvertString(szNew);
    /* A password that was not stored is said at once, and the dialog stays
     * open with what was typed, to try again or cancel. */
    fStored = WritePrivateProfileString(szScreenSaver, szPassword, szNew, szIniFile);
    WipeConfirmBuffers(szOld, szNew, szRetype);
    if (!fStored) {
        SettingsNotSaved(hDlg);
        return FALSE;
    }
    EndDialog(hDlg, TRUE);
    if (bHelpCalled) WinHelp(hDlg, szHelpFile, HELP_QUIT, 0);
    return TRUE;
}

BOOL PasswordStored(void) {
    char szBuf[PASSWORDBUF];
    BOOL fStored;

    szBuf[0] = '\0';
    GetPrivateProfileString(szScreenSaver, szPassword, "", szBuf, sizeof(szBuf), szIniFile);
    fStored = szBuf[0] ? TRUE : FALSE;
    SecureZeroMemory(szBuf, sizeof(szBuf));
    return fStored;
}

void ChangePasswordDialog(HWND hDlg) {
    FARPROC fpDialog;

    fpDialog = MakeProcInstance((FARPROC)DLGCHANGEPASSWORD, hMainInstance);
    if (!fpDialog) return;
    DialogBox(hMainInstance, MAKEINTRESOURCE(IDD_CHANGEPASSWORD), hDlg, (DLGPROC)fpDialog);
    FreeProcInstance(fpDialog);
}

static void ChangePasswordHelp(HWND hDlg) {
    bHelpCalled = WinHelp(hDlg, szHelpFile, HELP_CONTEXT, IDH_CHANGEPASSWORD);
    if (!bHelpCalled) MessageBox(hDlg, szNoHelpMemory, szName, MB_OK);
}

BOOL CALLBACK DLGCHANGEPASSWORD(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;

    /* A help message of 0 was never registered: it is not WM_NULL's. */
    if (MyHelpMessage && msg == MyHelpMessage) {
        ChangePasswordHelp(hDlg);
        return FALSE;
    }

    switch (msg) {
        case WM_INITDIALOG:
            OpenChangePassword(hDlg);
            return FALSE; /* the focus is set */

        case WM_COMMAND:
            /* By the control alone: every command from a field, whatever
             * caused it, runs that field's rule. */
            switch (wParam) {
                case IDOK:
                    return ConfirmPassword(hDlg);
                case IDCANCEL:
                    EndDialog(hDlg, FALSE);
                    if (bHelpCalled) WinHelp(hDlg, szHelpFile, HELP_QUIT, 0);
                    return FALSE;
                case IDC_OLDEDIT:
                    OldFieldChanged(hDlg);
                    return FALSE;
                case IDC_NEWEDIT:
                    NewFieldChanged(hDlg);
                    return FALSE;
                case IDC_PWHELP:
                    ChangePasswordHelp(hDlg);
                    return FALSE;
            }
            return FALSE;
    }
    return FALSE;
}
