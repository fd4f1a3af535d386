/*
 * bouncer.cpp: the bouncer saver.
 *
 * Settings: GetIniEntries copies the string table into the shared buffers,
 * GetIniSettings reads the protection flag "PWProtected" from the saver's own
 * section of control.ini, WriteProfileInt writes it back. A control.ini that
 * cannot be read counts as unset, and the configure dialog says so when it
 * opens; a write that fails is said at once and keeps the dialog open.
 *
 * Animation: the saver window shows the title picture in the middle of the
 * screen for three seconds; then frame 0 of the three-frame sheet takes its
 * place exactly and drifts one pixel per axis every 100 ms, turning back at
 * the screen's edges and moving on to the next frame every 101 steps. Each
 * draw loads the bitmap afresh and releases everything before it returns;
 * the frames carry a black margin that covers the trail of the last step, so
 * nothing is erased between steps. Every message but the background erasure
 * goes on to the shell's DEFSCREENSAVERPROC, which ends the saver.
 *
 * Configure dialog: the protection check box, the Set Password button that
 * opens the change-password dialog, and the two information lines.
 */
#include <windows.h>

#include <stdlib.h>
#include <time.h>

#include "bouncer.h"
#include "scrnsave.h"

/* Shared buffers that this module fills. */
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

/* Why the settings could not be read when the configure dialog opened. */
static char szReadFailure[300];
/* Why a locked screen may be opened whatever the saver does, when there is
 * a reason. */
static char szInputWarning[300];

SHORT bPassword;

/* Animation state */
static SHORT screenWidth, screenHeight;
static SHORT titleXPos, titleYPos;
static SHORT glWidth, glHeight; /* of one frame, once creation is done */
static SHORT maxPosX, maxPosY;
static SHORT xPos, yPos;
static SHORT glIndex, glYStart, glCntr;
static SHORT openingTitleFlag;
static UINT wBitmapTimer;

/* Used by one call of a bitmap routine at a time. */
static HBITMAP hBitmap;
static HDC hDC;
static HDC hMemoryDC;
static BITMAP FAR Bitmap; /* in FAR_BSS (see bouncer.def) */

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

/* ---- Pictures ---- */

void DrawTitle(HWND hWnd, LPCSTR bmpFile, SHORT xPosition, SHORT yPosition, SHORT bitXposition, SHORT bitYposition,
               DWORD operation) {
    /* The whole title picture, always from its corner. */
    (void)bitXposition;
    (void)bitYposition;

    hBitmap = LoadBitmap(hMainInstance, bmpFile);
    hDC = GetDC(hWnd);
    hMemoryDC = CreateCompatibleDC(hDC);
    GetObject(hBitmap, sizeof(BITMAP), &Bitmap);
    SelectObject(hMemoryDC, hBitmap);
    BitBlt(hDC, xPosition, yPosition, Bitmap.bmWidth, Bitmap.bmHeight, hMemoryDC, 0, 0, operation);
    DeleteDC(hMemoryDC);
    ReleaseDC(hWnd, hDC);
    DeleteObject(hBitmap);
}

/* One frame of the sheet: its full width and glHeight rows from the given
 * corner of the sheet. */
void DrawBmp(HWND hWnd, LPCSTR bmpFile, SHORT xPosition, SHORT yPosition, SHORT bitXposition, SHORT bitYposition,
             DWORD operation) {
    hBitmap = LoadBitmap(hMainInstance, bmpFile);
    hDC = GetDC(hWnd);
    hMemoryDC = CreateCompatibleDC(hDC);
    GetObject(hBitmap, sizeof(BITMAP), &Bitmap);
    SelectObject(hMemoryDC, hBitmap);
    BitBlt(hDC, xPosition, yPosition, Bitmap.bmWidth, glHeight, hMemoryDC, bitXposition, bitYposition, operation);
    DeleteDC(hMemoryDC);
    ReleaseDC(hWnd, hDC);
    DeleteObject(hBitmap);
}

void GetBitmapSize(HWND hWnd, LPCSTR bmpFile) {
    hBitmap = LoadBitmap(hMainInstance, bmpFile);
    hDC = GetDC(hWnd);
    hMemoryDC = CreateCompatibleDC(hDC);
    GetObject(hBitmap, sizeof(BITMAP), &Bitmap);
    SelectObject(hMemoryDC, hBitmap);
    glWidth = Bitmap.bmWidth;
    glHeight = Bitmap.bmHeight;
    DeleteDC(hMemoryDC);
    ReleaseDC(hWnd, hDC);
    DeleteObject(hBitmap);
}

SHORT RandomNumber(SHORT lowBound, SHORT upperBound) {
    int r;
    float x1;
    SHORT x;

    /* The scaling below expects the generator's values to run from 0 to
     * 32767; a library whose generator runs wider gives its low 15 bits. */
    r = rand() & 0x7FFF;
    x1 = (float)((r / 32767.0) * upperBound);
    x = (SHORT)x1;
    if (x < lowBound) x = (SHORT)(x + lowBound);
    return x;
}

/* ---- The saver window ---- */

/* Steps one pixel in each axis, reversing at the edges first; the frame
 * changes every 101 ticks. */
static void MoveBitmap(HWND hWnd, SHORT* lpxoffset, SHORT* lpyoffset) {
    if (glCntr == 100) {
        glIndex = (SHORT)((glIndex + 1) % 3);
        glYStart = (SHORT)(glIndex * glHeight);
        glCntr = 0;
    } else {
        glCntr++;
    }

    if (xPos >= maxPosX || xPos <= 0) *lpxoffset = (SHORT)(*lpxoffset == 1 ? -1 : 1);
    if (yPos >= maxPosY || yPos <= 0) *lpyoffset = (SHORT)(*lpyoffset == 1 ? -1 : 1);

    xPos = (SHORT)(xPos + *lpxoffset);
    yPos = (SHORT)(yPos + *lpyoffset);
    DrawBmp(hWnd, "bouncedib", xPos, yPos, 0, glYStart, SRCCOPY);
}

LRESULT CALLBACK ScreenSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    static SHORT xoffset, yoffset;
    RECT rc;

    switch (msg) {
        case WM_CREATE:
            /* The shell's close check and the unlock prompt read these. */
            GetIniEntries();
            GetIniSettings();

            srand((unsigned)(WORD)time(NULL));

            screenWidth = (SHORT)GetSystemMetrics(SM_CXSCREEN);
            screenHeight = (SHORT)GetSystemMetrics(SM_CYSCREEN);
            titleXPos = (SHORT)(screenWidth / 2 - 185);
            titleYPos = (SHORT)(screenHeight / 2 - 180);

            GetBitmapSize(hWnd, "bouncedib");
            glHeight = (SHORT)(glHeight / 3);
            maxPosX = (SHORT)(screenWidth - (glWidth + 3));
            maxPosY = (SHORT)(screenHeight - (glHeight + 3));

            xoffset = (SHORT)(RandomNumber(1, 100) < 50 ? 1 : -1);
            yoffset = (SHORT)(RandomNumber(1, 100) < 50 ? 1 : -1);

            glYStart = 0;
            glCntr = 0;

            /* Draw the title once the window is fully created. */
            PostMessage(hWnd, WM_STARTTITLE, 0, 0);
            break;

        case WM_STARTTITLE:
            openingTitleFlag = 1;
            DrawTitle(hWnd, "titlebmp", titleXPos, titleYPos, 0, 0, SRCCOPY);
            wBitmapTimer = SetTimer(hWnd, ID_BITMAPTIMER, TITLE_TIME, NULL);
            break;

        case WM_TIMER:
            if (wParam != ID_BITMAPTIMER) break;
            if (openingTitleFlag) {
                /* Frame 0 replaces the title exactly, then the steps begin. */
                KillTimer(hWnd, ID_BITMAPTIMER);
                openingTitleFlag = 0;
                glIndex = 0;
                glYStart = (SHORT)(glIndex * glHeight);
                DrawBmp(hWnd, "bouncedib", titleXPos, titleYPos, 0, glYStart, SRCCOPY);
                xPos = titleXPos;
                yPos = titleYPos;
                wBitmapTimer = SetTimer(hWnd, ID_BITMAPTIMER, STEP_TIME, NULL);
            }
            MoveBitmap(hWnd, &xoffset, &yoffset);
            break;

        case WM_ERASEBKGND:
            GetClientRect(hWnd, &rc);
            FillRect((HDC)wParam, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
            return 0;

        case WM_DESTROY:
            if (wBitmapTimer) KillTimer(hWnd, ID_BITMAPTIMER);
            break;
    }
    return DEFSCREENSAVERPROC(hWnd, msg, wParam, lParam);
}

/* ---- Configure dialog ---- */

BOOL WINAPI RegisterDialogClasses(HINSTANCE hInst) {
    /* The dialog uses only standard controls. */
    (void)hInst;
    return TRUE;
}

void DecodeData(LPSTR stringArg) {
    while (*stringArg) {
        *stringArg = (char)((BYTE)*stringArg - DECODE_CONSTANT);
        stringArg++;
    }
}

static void DoHelp(HWND hDlg) {
    MessageBox(hDlg, "Insert your call to WinHelp() here.", szName, MB_OK);
}

BOOL CALLBACK ScreenSaverConfigureDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    static HWND hSetPassword;
    static HWND hIDOK;
    static BOOL bLinesDecoded = FALSE;

    (void)lParam;

    /* A help message of 0 was never registered: it is not WM_NULL's. */
    if (MyHelpMessage && msg == MyHelpMessage) {
        DoHelp(hDlg);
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

            /* The lines are unscrambled in place, so only once a run. */
            if (!bLinesDecoded) {
                DecodeData(companyNameArray);
                DecodeData(webArray);
                bLinesDecoded = TRUE;
            }
            SetDlgItemText(hDlg, IDC_COMPANYLINE, companyNameArray);
            SetDlgItemText(hDlg, IDC_WEBLINE, webArray);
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
                    EndDialog(hDlg, TRUE);
                    return TRUE;

                case IDCANCEL:
                    EndDialog(hDlg, FALSE);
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
            }
            return FALSE;
    }
    return FALSE;
}
