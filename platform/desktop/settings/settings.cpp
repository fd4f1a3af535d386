/*
 * settings.cpp: the desktop's screen-saver settings dialog.
 *
 * WINMAIN registers the arrow control and the dialog's two window classes
 * and runs the dialog; its exit code is 0 after OK and 1 after Cancel.
 *
 * The dialog lists "(None)" and the savers of the saver folder (bridge.h)
 * and opens on what the Windows directory holds: the saver whose file
 * system.ini names as SCRNSAVE.EXE, when win.ini says ScreenSaveActive=1,
 * and the delay ScreenSaveTimeOut in whole minutes, rounded up. OK writes
 * them back; Cancel writes nothing. The delay is kept from 1 to 99
 * minutes: the arrow control steps it by one and stops at the limits, and a
 * typed value outside them (or no number) is put right when OK is chosen.
 *
 * The monitor above the group shows the chosen saver at work: the saver is
 * started with "/s" in its embedded mode, drawing into a window of the
 * display made over the monitor's screen (GetDisplayWindowId), and started
 * anew when the choice changes. Where the display has no such windows the
 * screen stays dark. Test and Setup start the saver with "/s" and "/c";
 * while either runs the preview is stopped, and while Setup runs the dialog
 * is disabled, as the owner of a modal dialog is, its display window handed
 * to the saver to own the saver's dialog.
 *
 * Saver programs run beside the dialog. A timer collects the ones that
 * ended, and a program is started only when none of the dialog's is left
 * running: a saver refuses to run while another instance of it does, so a
 * preview that was asked to end must be gone before the next one, or the
 * Test, starts.
 */
#include <windows.h>

#include "bridge.h"
#include "cparrow.h"
#include "settings.h"

#define MONITORCLASS "Monitor"
#define PREVIEWCLASS "Preview"

/* Posted by the dialog to itself at its start: the preview starts once the
 * dialog shows, since only a window that shows has a display window. */
#define WM_STARTPREVIEW (WM_USER + 20)

#define REAPTIMER 1
#define REAPMS 250

#define FILEBUF 4096
#define NAMEBUF 80
#define NUMBERBUF 16
#define IDBUF 40
#define FAILUREBUF 300
#define DELAYCHARS 3

/* The arrow control's timer thunks are made for this instance. */
HINSTANCE hMainInstance;

static char szNone[NAMEBUF];
static char szNotStored[160];
static char szFile[FILEBUF];

static HWND hPreview = 0;           /* the window over the monitor's screen */
static BOOL bPreviewUsed = FALSE;   /* hPreview was handed to a saver */
static LONG lPreview = 0;           /* the saver running in it */
static BOOL bPreviewWanted = FALSE; /* to start as soon as no saver runs */
static LONG lRunning = 0;           /* the saver of Test or Setup */
static BOOL bSetupRunning = FALSE;
static HWND hFocusBeforeSetup = 0; /* gets the focus back when Setup ends */
static int nPending = 0;           /* IDC_TEST or IDC_SETUP, to start as soon as no saver runs */
static BOOL bReaping = FALSE;      /* the reap timer runs */

/* Steps of one, whichever button presses; with Shift either button jumps
 * to the limit of its half (the right button's jumps are the thumb codes,
 * SB_THUMBPOSITION up and SB_THUMBTRACK down). */
static ArrowScrollRecord asrDelay = {1, -1, 1, -1, MAXDELAY, MINDELAY, MAXDELAY, MINDELAY, 0};

/* ---- Numbers ---- */

/* A number of the settings files as the platform reads it: its leading
 * digits ("600 ; ten minutes" is 600), lDefault when it has none. */
static LONG ProfileNumber(LPCSTR lpszSection, LPCSTR lpszKey, LPCSTR lpszFile, LONG lDefault) {
    char szValue[NUMBERBUF];
    LPSTR p;
    LONG l;

    GetPrivateProfileString(lpszSection, lpszKey, "", szValue, sizeof(szValue), lpszFile);
    p = szValue;
    if (*p < '0' || *p > '9') return lDefault;
    for (l = 0; *p >= '0' && *p <= '9'; p++)
        if (l < 100000000L) l = l * 10 + (*p - '0');
    return l;
}

static int ClampDelay(LONG lMinutes) {
    if (lMinutes < MINDELAY) return MINDELAY;
    if (lMinutes > MAXDELAY) return MAXDELAY;
    return (int)lMinutes;
}

/* The delay field as typed: a number between blanks, or 0 for anything
 * else; large numbers stop at 32767. */
static SHORT TypedDelay(HWND hDlg) {
    char szText[NUMBERBUF];
    LPSTR p;
    LONG l = 0;
    BOOL bDigits = FALSE;

    GetDlgItemText(hDlg, IDC_DELAY, szText, sizeof(szText));
    p = szText;
    while (*p == ' ') p++;
    for (; *p >= '0' && *p <= '9'; p++) {
        bDigits = TRUE;
        if (l < 32767L) l = l * 10 + (*p - '0');
    }
    while (*p == ' ') p++;
    if (!bDigits || *p) return 0;
    return (SHORT)(l > 32767L ? 32767L : l);
}

static void ShowDelay(HWND hDlg, int nMinutes) {
    char szText[NUMBERBUF];

    wsprintf(szText, "%d", nMinutes);
    SetDlgItemText(hDlg, IDC_DELAY, szText);
}

/* ---- The stored settings ---- */

/* The list's entry of the stored saver: 0 for "(None)". */
static int StoredChoice(void) {
    if (!ProfileNumber("windows", "ScreenSaveActive", "win.ini", 0)) return 0;
    GetPrivateProfileString("boot", "SCRNSAVE.EXE", "", szFile, sizeof(szFile), "system.ini");
    return FindSaverByFile(szFile) + 1;
}

static int StoredDelay(void) {
    LONG lSeconds;

    lSeconds = ProfileNumber("windows", "ScreenSaveTimeOut", "win.ini", -1);
    if (lSeconds < 0) return DEFAULTDELAY;
    return ClampDelay((lSeconds + 59) / 60);
}

/* Writes the choice; FALSE at the first write that failed. The saver's
 * file goes first and the switch last, so that a watcher reading between
 * the writes never takes the new switch for the old saver. With "(None)"
 * the saver's file stays as it is: ScreenSaveActive=0 says that none runs. */
static BOOL StoreSettings(int nChoice, int nMinutes) {
    char szSeconds[NUMBERBUF];

    wsprintf(szSeconds, "%d", nMinutes * 60);
    if (nChoice > 0) {
        GetSaverFile(nChoice - 1, szFile, sizeof(szFile));
        if (!WritePrivateProfileString("boot", "SCRNSAVE.EXE", szFile, "system.ini")) return FALSE;
        if (!WritePrivateProfileString("windows", "ScreenSaveTimeOut", szSeconds, "win.ini")) return FALSE;
        return WritePrivateProfileString("windows", "ScreenSaveActive", "1", "win.ini");
    }
    if (!WritePrivateProfileString("windows", "ScreenSaveActive", "0", "win.ini")) return FALSE;
    return WritePrivateProfileString("windows", "ScreenSaveTimeOut", szSeconds, "win.ini");
}

/* A stop notice over the dialog: the settings were not stored, where and
 * why (the failed write's GetProfileFailure). */
static void NotStored(HWND hDlg) {
    char szWhy[FAILUREBUF];
    char szText[sizeof(szNotStored) + FAILUREBUF];
    char szCaption[NAMEBUF];

    if (!GetProfileFailure(szWhy, sizeof(szWhy))) lstrcpy(szWhy, "?");
    wsprintf(szText, szNotStored, (LPSTR)szWhy);
    GetWindowText(hDlg, szCaption, sizeof(szCaption));
    MessageBox(hDlg, szText, szCaption, MB_OK | MB_ICONSTOP);
}

/* ---- The monitor ---- */

/* The parts of the monitor picture in its control's client area: the case
 * with the screen in it, the neck and the foot of the stand. */
static void MonitorParts(HWND hWnd, LPRECT lprcCase, LPRECT lprcScreen, LPRECT lprcNeck, LPRECT lprcFoot) {
    RECT rc;
    int cx, cy, nNeck, nFoot, nRim;

    GetClientRect(hWnd, &rc);
    cx = rc.right;
    cy = rc.bottom;
    nFoot = cy / 10;
    nNeck = cy / 12;
    nRim = cx / 12;
    SetRect(lprcCase, 0, 0, cx, cy - nNeck - nFoot);
    /* A wider rim below the screen, where the power light is. */
    SetRect(lprcScreen, nRim, nRim, cx - nRim, lprcCase->bottom - nRim - nRim / 2);
    SetRect(lprcNeck, cx * 3 / 8, lprcCase->bottom, cx - cx * 3 / 8, lprcCase->bottom + nNeck);
    SetRect(lprcFoot, cx / 5, lprcNeck->bottom, cx - cx / 5, cy);
}

/* A raised box: black outline, white above and left, dark grey below and
 * right, the face inside. */
static void RaisedBox(HDC hDC, LPRECT lprc, HBRUSH hFace, HPEN hLight, HPEN hDark) {
    RECT rc;
    HPEN hOldPen;

    FillRect(hDC, lprc, hFace);
    FrameRect(hDC, lprc, (HBRUSH)GetStockObject(BLACK_BRUSH));
    CopyRect(&rc, lprc);
    InflateRect(&rc, -1, -1);
    hOldPen = (HPEN)SelectObject(hDC, hLight);
    MoveTo(hDC, rc.left, rc.bottom - 1);
    LineTo(hDC, rc.left, rc.top);
    LineTo(hDC, rc.right - 1, rc.top);
    SelectObject(hDC, hDark);
    MoveTo(hDC, rc.right - 1, rc.top + 1);
    LineTo(hDC, rc.right - 1, rc.bottom - 1);
    LineTo(hDC, rc.left, rc.bottom - 1);
    SelectObject(hDC, hOldPen);
}

static void PaintMonitor(HWND hWnd) {
    PAINTSTRUCT ps;
    HDC hDC;
    RECT rc, rcCase, rcScreen, rcNeck, rcFoot, rcLight;
    HBRUSH hFace, hShadow, hLightBrush;
    HPEN hLight, hDark, hOldPen;

    hDC = BeginPaint(hWnd, &ps);
    MonitorParts(hWnd, &rcCase, &rcScreen, &rcNeck, &rcFoot);
    GetClientRect(hWnd, &rc);
    FillRect(hDC, &rc, (HBRUSH)(COLOR_BTNFACE + 1));

    hFace = CreateSolidBrush(RGB(192, 192, 192));
    hShadow = CreateSolidBrush(RGB(128, 128, 128));
    hLightBrush = CreateSolidBrush(RGB(0, 255, 0));
    hLight = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    hDark = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));

    /* The stand behind the case: a dark neck on a light foot. */
    FillRect(hDC, &rcNeck, hShadow);
    FrameRect(hDC, &rcNeck, (HBRUSH)GetStockObject(BLACK_BRUSH));
    RaisedBox(hDC, &rcFoot, hFace, hLight, hDark);
    RaisedBox(hDC, &rcCase, hFace, hLight, hDark);

    /* The screen, sunk into the case, dark. */
    CopyRect(&rc, &rcScreen);
    InflateRect(&rc, 1, 1);
    hOldPen = (HPEN)SelectObject(hDC, hDark);
    MoveTo(hDC, rc.left, rc.bottom - 1);
    LineTo(hDC, rc.left, rc.top);
    LineTo(hDC, rc.right - 1, rc.top);
    SelectObject(hDC, hLight);
    LineTo(hDC, rc.right - 1, rc.bottom - 1);
    LineTo(hDC, rc.left, rc.bottom - 1);
    SelectObject(hDC, hOldPen);
    FillRect(hDC, &rcScreen, (HBRUSH)GetStockObject(BLACK_BRUSH));

    /* The power light, in the rim below the screen at its right. */
    SetRect(&rcLight, rcScreen.right - 6, rcScreen.bottom + 3, rcScreen.right - 2, rcScreen.bottom + 5);
    if (rcLight.bottom < rcCase.bottom - 1) FillRect(hDC, &rcLight, hLightBrush);

    DeleteObject(hDark);
    DeleteObject(hLight);
    DeleteObject(hLightBrush);
    DeleteObject(hShadow);
    DeleteObject(hFace);
    EndPaint(hWnd, &ps);
}

LRESULT CALLBACK MONITORWNDPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PaintMonitor(hWnd);
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

/* The preview window is black until a saver draws in the display's window
 * over it. */
LRESULT CALLBACK PREVIEWWNDPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

static BOOL RegisterSettingsClasses(HINSTANCE hInst) {
    WNDCLASS wc;

    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MONITORWNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInst;
    wc.hIcon = 0;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = MONITORCLASS;
    if (!RegisterClass(&wc)) return FALSE;

    wc.lpfnWndProc = PREVIEWWNDPROC;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = PREVIEWCLASS;
    return (BOOL)RegisterClass(&wc);
}

/* A new preview window over the monitor's screen, in place of the one
 * before (whose display window goes with it, ending a saver that still
 * draws there). */
static void NewPreviewWindow(HWND hDlg) {
    HWND hMonitor;
    RECT rcCase, rcScreen, rcNeck, rcFoot;
    POINT pt;

    if (hPreview) DestroyWindow(hPreview);
    hPreview = 0;
    bPreviewUsed = FALSE;
    hMonitor = GetDlgItem(hDlg, IDC_MONITOR);
    if (!hMonitor) return;
    MonitorParts(hMonitor, &rcCase, &rcScreen, &rcNeck, &rcFoot);
    pt.x = rcScreen.left;
    pt.y = rcScreen.top;
    ClientToScreen(hMonitor, &pt);
    ScreenToClient(hDlg, &pt);
    hPreview = CreateWindow(PREVIEWCLASS, "", WS_CHILD | WS_VISIBLE, pt.x, pt.y, rcScreen.right - rcScreen.left,
                            rcScreen.bottom - rcScreen.top, hDlg, (HMENU)IDC_PREVIEW, hMainInstance, NULL);
}

/* ---- Saver programs ---- */

/* The chosen entry: 0 for "(None)", else the saver's number plus one. */
static int CurrentChoice(HWND hDlg) {
    LRESULT l;

    l = SendDlgItemMessage(hDlg, IDC_NAME, CB_GETCURSEL, 0, 0);
    return l < 0 ? 0 : (int)l;
}

/* The reap timer runs while a saver program of the dialog does. */
static void KeepReaping(HWND hDlg) {
    if (CountSaverPrograms() > 0) {
        if (!bReaping) bReaping = SetTimer(hDlg, REAPTIMER, REAPMS, NULL) != 0;
    } else if (bReaping) {
        KillTimer(hDlg, REAPTIMER);
        bReaping = FALSE;
    }
}

static void StopPreview(HWND hDlg) {
    bPreviewWanted = FALSE;
    if (!lPreview) return;
    EndSaverProgram(lPreview);
    lPreview = 0;
    NewPreviewWindow(hDlg);
}

static void StartPreview(HWND hDlg) {
    char szId[IDBUF];
    int nChoice;

    nChoice = CurrentChoice(hDlg);
    if (!nChoice) return;
    if (bPreviewUsed || !hPreview) NewPreviewWindow(hDlg);
    if (!hPreview || !GetDisplayWindowId(hPreview, szId, sizeof(szId))) return;
    bPreviewUsed = TRUE;
    lPreview = StartSaverProgram(nChoice - 1, "/s", "XSCREENSAVER_WINDOW", szId);
}

/* Test or Setup of the chosen saver. */
static void StartChosen(HWND hDlg, int nCommand) {
    char szOwner[IDBUF];
    int nChoice;

    nChoice = CurrentChoice(hDlg);
    if (!nChoice) return;
    if (nCommand == IDC_SETUP) {
        /* The saver's dialog is owned by this one's window on the display. */
        GetDisplayWindowId(hDlg, szOwner, sizeof(szOwner));
        lRunning = StartSaverProgram(nChoice - 1, "/c", "BRIVEL_OWNER_WINDOW", szOwner);
        if (lRunning) {
            bSetupRunning = TRUE;
            hFocusBeforeSetup = GetFocus();
            EnableWindow(hDlg, FALSE);
        }
    } else {
        lRunning = StartSaverProgram(nChoice - 1, "/s", NULL, NULL);
    }
    /* Not started: the preview comes back at once. */
    if (!lRunning) bPreviewWanted = TRUE;
}

/* Starts what waits, once no saver program of the dialog runs. */
static void StartWaiting(HWND hDlg) {
    if (CountSaverPrograms() == 0) {
        if (nPending) {
            int nCommand = nPending;
            nPending = 0;
            StartChosen(hDlg, nCommand);
        }
        if (bPreviewWanted && !lRunning && CountSaverPrograms() == 0) {
            bPreviewWanted = FALSE;
            StartPreview(hDlg);
        }
    }
    KeepReaping(hDlg);
}

static void ChosenEnded(HWND hDlg) {
    lRunning = 0;
    if (bSetupRunning) {
        bSetupRunning = FALSE;
        EnableWindow(hDlg, TRUE);
        SetActiveWindow(hDlg);
        /* The dialog lost the focus as it was disabled. */
        if (hFocusBeforeSetup && IsWindow(hFocusBeforeSetup)) SetFocus(hFocusBeforeSetup);
        hFocusBeforeSetup = 0;
    }
    bPreviewWanted = TRUE;
}

static void ReapTick(HWND hDlg) {
    ReapSaverPrograms();
    if (lRunning && !IsSaverProgramRunning(lRunning)) ChosenEnded(hDlg);
    /* A preview that ended by itself is not started again until the choice
     * changes; its screen goes dark. */
    if (lPreview && !IsSaverProgramRunning(lPreview)) {
        lPreview = 0;
        NewPreviewWindow(hDlg);
    }
    StartWaiting(hDlg);
}

static void CloseSettings(HWND hDlg, int nResult) {
    /* The preview ends with the dialog; a Test that runs goes on until its
     * own end. */
    StopPreview(hDlg);
    nPending = 0;
    if (bReaping) KillTimer(hDlg, REAPTIMER);
    bReaping = FALSE;
    EndDialog(hDlg, nResult);
}

/* ---- The dialog ---- */

static void EnableChosenButtons(HWND hDlg) {
    BOOL bSaver;

    bSaver = CurrentChoice(hDlg) != 0;
    EnableWindow(GetDlgItem(hDlg, IDC_TEST), bSaver);
    EnableWindow(GetDlgItem(hDlg, IDC_SETUP), bSaver);
}

static void InitSettings(HWND hDlg) {
    char szName[NAMEBUF];
    int i, n;

    SendDlgItemMessagePointer(hDlg, IDC_NAME, CB_ADDSTRING, 0, szNone);
    n = GetSaverCount();
    for (i = 0; i < n; i++) {
        GetSaverName(i, szName, sizeof(szName));
        SendDlgItemMessagePointer(hDlg, IDC_NAME, CB_ADDSTRING, 0, szName);
    }
    SendDlgItemMessage(hDlg, IDC_NAME, CB_SETCURSEL, (WPARAM)StoredChoice(), 0);
    SendDlgItemMessage(hDlg, IDC_DELAY, EM_LIMITTEXT, DELAYCHARS, 0);
    ShowDelay(hDlg, StoredDelay());
    EnableChosenButtons(hDlg);
    NewPreviewWindow(hDlg);
}

BOOL CALLBACK SETTINGSDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    int nMinutes;

    switch (msg) {
        case WM_INITDIALOG:
            InitSettings(hDlg);
            PostMessage(hDlg, WM_STARTPREVIEW, 0, 0);
            return TRUE;

        case WM_STARTPREVIEW:
            bPreviewWanted = TRUE;
            StartWaiting(hDlg);
            return TRUE;

        case WM_TIMER:
            if (wParam != REAPTIMER) return FALSE;
            ReapTick(hDlg);
            return TRUE;

        case WM_VSCROLL:
            /* The arrow beside the delay; its press's end changes nothing. */
            if (LOWORD(lParam) != IDC_DELAYARROW || wParam == SB_ENDSCROLL) return FALSE;
            ShowDelay(hDlg, ARROWVSCROLLPROC(wParam, TypedDelay(hDlg), &asrDelay));
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDC_NAME:
                    if (HIWORD(lParam) != CBN_SELCHANGE) return FALSE;
                    EnableChosenButtons(hDlg);
                    StopPreview(hDlg);
                    bPreviewWanted = TRUE;
                    StartWaiting(hDlg);
                    return TRUE;

                case IDC_TEST:
                case IDC_SETUP:
                    /* One at a time. */
                    if (lRunning || nPending) {
                        MessageBeep(0);
                        return TRUE;
                    }
                    if (!CurrentChoice(hDlg)) return TRUE;
                    nPending = wParam;
                    StopPreview(hDlg);
                    StartWaiting(hDlg);
                    return TRUE;

                case IDOK:
                    /* The delay as it is stored, shown so. */
                    nMinutes = ClampDelay(TypedDelay(hDlg));
                    ShowDelay(hDlg, nMinutes);
                    if (!StoreSettings(CurrentChoice(hDlg), nMinutes)) {
                        /* Not stored: the dialog stays, to try again or cancel. */
                        NotStored(hDlg);
                        return TRUE;
                    }
                    CloseSettings(hDlg, IDOK);
                    return TRUE;

                case IDCANCEL:
                    CloseSettings(hDlg, IDCANCEL);
                    return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

int PASCAL WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    FARPROC fpDialog;
    int nResult;

    (void)hPrevInstance;
    (void)lpCmdLine;
    (void)nCmdShow;

    hMainInstance = hInstance;
    LoadString(hInstance, IDS_NONE, szNone, sizeof(szNone));
    LoadString(hInstance, IDS_NOTSAVED, szNotStored, sizeof(szNotStored));
    if (!RegisterArrowClass(hInstance) || !RegisterSettingsClasses(hInstance)) return 1;

    fpDialog = MakeProcInstance((FARPROC)SETTINGSDLGPROC, hInstance);
    if (!fpDialog) return 1;
    nResult = DialogBox(hInstance, MAKEINTRESOURCE(IDD_SETTINGS), 0, (DLGPROC)fpDialog);
    FreeProcInstance(fpDialog);
    return nResult == IDOK ? 0 : 1;
}
