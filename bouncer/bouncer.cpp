/*
 * bouncer.cpp: the bouncer saver.
 *
 * Settings: the protection flag "PWProtected" in the saver's own section of
 * control.ini, kept by the shell's settings part (scrnopts.h), which also
 * runs the password options of the configure dialog.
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
 * Configure dialog: the password options (the protection check box, the Set
 * Password button that opens the change-password dialog) and the two
 * information lines.
 */
#include <windows.h>

#include <stdlib.h>
#include <time.h>

#include "bouncer.h"
#include "scrnopts.h"
#include "scrnsave.h"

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
    static BOOL bLinesDecoded = FALSE;
    BOOL fResult;

    (void)lParam;

    /* A help message of 0 was never registered: it is not WM_NULL's. */
    if (MyHelpMessage && msg == MyHelpMessage) {
        DoHelp(hDlg);
        return FALSE;
    }

    if (PasswordOptionsMessage(hDlg, msg, wParam, &fResult)) return fResult;

    switch (msg) {
        case WM_INITDIALOG:
            InitPasswordOptions(hDlg);

            /* The lines are unscrambled in place, so only once a run. */
            if (!bLinesDecoded) {
                DecodeData(companyNameArray);
                DecodeData(webArray);
                bLinesDecoded = TRUE;
            }
            SetDlgItemText(hDlg, IDC_COMPANYLINE, companyNameArray);
            SetDlgItemText(hDlg, IDC_WEBLINE, webArray);
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    if (SavePasswordOptions(hDlg)) EndDialog(hDlg, TRUE);
                    return TRUE;

                case IDCANCEL:
                    EndDialog(hDlg, FALSE);
                    return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}
