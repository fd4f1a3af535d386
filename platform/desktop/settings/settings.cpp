/*
 * settings.cpp: the desktop's screen-saver settings dialog.
 *
 * WINMAIN registers the arrow control and the dialog's two window classes
 * and runs the dialog; its exit code is 0 after OK and 1 after Cancel.
 *
 * The dialog lists "(None)" and the savers of the saver folder (bridge.h)
 * and opens on what the Windows directory holds, as the watcher reads it
 * (stored_settings.h): the saver whose file system.ini names as
 * SCRNSAVE.EXE, when win.ini says ScreenSaveActive=1, and the delay
 * ScreenSaveTimeOut in whole minutes, rounded up, or the default of two
 * minutes when it is missing or no delay. OK writes them back; Cancel
 * writes nothing. The delay is kept from 1 to 99 minutes: the arrow control
 * steps it by one and stops at the limits, and a typed value outside them
 * (or no number) is put right when OK is chosen.
 *
 * The monitor above the group shows the chosen saver at work, the whole
 * screen of it reduced: the saver is started as a preview (bridge.h), on a
 * screen of the display's size whose picture it shows reduced to the
 * monitor's screen in a frame shared with the dialog, and started anew when
 * the choice changes. A timer at the saver's pace looks for a new frame and
 * repaints the monitor's screen when one came; without a frame the screen
 * stays dark. Test and Setup start the saver with "/s" and "/c";
 * while either runs the preview is stopped, and while Setup runs the dialog
 * is disabled, as the owner of a modal dialog is, its display window handed
 * to the saver to own the saver's dialog.
 *
 * Saver programs run beside the dialog. A timer collects the ones that
 * ended, and a program is started only when none of the dialog's is left
 * running: a saver refuses to run while another instance of it does, so a
 * preview that was asked to end must be gone before the next one, or the
 * Test, starts.
 *
 * All that changes while the dialog runs is one SETTINGSDLG, the dialog's
 * own: made at WM_INITDIALOG, ended with the dialog's window.
 */
#include <windows.h>

#include "bridge.h"
#include "cparrow.h"
#include "settings.h"
#include "stored_settings.h"

#define MONITORCLASS "Monitor"
#define PREVIEWCLASS "Preview"

/* Posted by the dialog to itself at its start: the preview starts once the
 * dialog shows. */
#define WM_STARTPREVIEW (WM_USER + 20)

#define REAPTIMER 1
#define REAPMS 250
/* The saver's pace: the bouncer steps every 100 ms. */
#define PREVIEWTIMER 2
#define PREVIEWMS 100

#define FILEBUF 4096
#define NAMEBUF 80
#define NUMBERBUF 16
#define IDBUF 40
#define FAILUREBUF 300
#define DELAYCHARS 3

/* The program's instance, which its windows are made for. */
HINSTANCE hMainInstance;

static char szNone[NAMEBUF];
static char szNotStored[160];
static char szFile[FILEBUF];

/* The running dialog: its window, its preview and the saver programs it
 * started. */
typedef struct tagSETTINGSDLG {
    HWND hDlg;
    HWND hPreview;       /* the window over the monitor's screen */
    LONG lPreview;       /* the saver shown in it */
    BOOL bWatching;      /* the preview timer runs */
    BOOL bPreviewWanted; /* to start as soon as no saver runs */
    LONG lRunning;       /* the saver of Test or Setup */
    BOOL bSetupRunning;
    HWND hFocusBeforeSetup; /* gets the focus back when Setup ends */
    int nPending;           /* IDC_TEST or IDC_SETUP, to start as soon as no saver runs */
    BOOL bReaping;          /* the reap timer runs */
} SETTINGSDLG;
typedef SETTINGSDLG NEAR* PSETTINGSDLG;

/* The one dialog there is at a time; only OpenSettings and SettingsOf
 * reach it, and the procedures below are handed it. */
static SETTINGSDLG sdDialog;

/* Steps of one, whichever button presses; with Shift either button jumps
 * to the limit of its half (the right button's jumps are the thumb codes,
 * SB_THUMBPOSITION up and SB_THUMBTRACK down). */
static ArrowScrollRecord asrDelay = {1, -1, 1, -1, MAXDELAY, MINDELAY, MAXDELAY, MINDELAY, 0};

/* ---- The delay ---- */

/* The delay is stored in seconds and shown in whole minutes: a stored
 * delay that ends within a minute shows as that whole minute. */
static LONG DelaySeconds(int nMinutes) {
    return (LONG)nMinutes * 60;
}

static LONG DelayMinutes(LONG lSeconds) {
    return (lSeconds + 59) / 60;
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

/* The list's entry of the stored saver (its file in szFile): 0 for
 * "(None)". */
static int StoredChoice(const STOREDSETTINGS* lpss) {
    if (!lpss->bActive) return 0;
    return FindSaverByFile(szFile) + 1;
}

/* The stored delay in minutes; the default when idleness starts no saver,
 * which the dialog cannot show. */
static int StoredDelay(const STOREDSETTINGS* lpss) {
    if (!lpss->lDelay) return DEFAULTDELAY;
    return ClampDelay(DelayMinutes(lpss->lDelay));
}

/* Writes the choice; FALSE at the first write that failed. The saver's
 * file goes first and the switch last, so that a watcher reading between
 * the writes never takes the new switch for the old saver. With "(None)"
 * the saver's file stays as it is: ScreenSaveActive=0 says that none runs. */
static BOOL StoreSettings(int nChoice, int nMinutes) {
    char szSeconds[NUMBERBUF];

    wsprintf(szSeconds, "%ld", DelaySeconds(nMinutes));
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

static PSETTINGSDLG SettingsOf(HWND hDlg);

/* The preview window shows the last whole frame of the saver running for
 * it, and is black without one. */
static void PaintPreview(HWND hWnd) {
    PAINTSTRUCT ps;
    HDC hDC;
    RECT rc;
    PSETTINGSDLG psd;

    hDC = BeginPaint(hWnd, &ps);
    GetClientRect(hWnd, &rc);
    psd = SettingsOf(GetParent(hWnd));
    if (!psd || !psd->lPreview || !DrawSaverMiniature(hDC, &rc, psd->lPreview))
        FillRect(hDC, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EndPaint(hWnd, &ps);
}

LRESULT CALLBACK PREVIEWWNDPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PaintPreview(hWnd);
        return 0;
    }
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

/* The preview window, over the monitor's screen. */
static void MakePreviewWindow(PSETTINGSDLG psd) {
    HWND hMonitor;
    RECT rcCase, rcScreen, rcNeck, rcFoot;
    POINT pt;

    hMonitor = GetDlgItem(psd->hDlg, IDC_MONITOR);
    if (!hMonitor) return;
    MonitorParts(hMonitor, &rcCase, &rcScreen, &rcNeck, &rcFoot);
    pt.x = rcScreen.left;
    pt.y = rcScreen.top;
    ClientToScreen(hMonitor, &pt);
    ScreenToClient(psd->hDlg, &pt);
    psd->hPreview = CreateWindow(PREVIEWCLASS, "", WS_CHILD | WS_VISIBLE, pt.x, pt.y, rcScreen.right - rcScreen.left,
                                 rcScreen.bottom - rcScreen.top, psd->hDlg, (HMENU)IDC_PREVIEW, hMainInstance, NULL);
}

/* ---- Saver programs ---- */

/* The chosen entry: 0 for "(None)", else the saver's number plus one. */
static int CurrentChoice(HWND hDlg) {
    LRESULT l;

    l = SendDlgItemMessage(hDlg, IDC_NAME, CB_GETCURSEL, 0, 0);
    return l < 0 ? 0 : (int)l;
}

/* The reap timer runs while a saver program of the dialog does. */
static void KeepReaping(PSETTINGSDLG psd) {
    if (CountSaverPrograms() > 0) {
        if (!psd->bReaping) psd->bReaping = SetTimer(psd->hDlg, REAPTIMER, REAPMS, NULL) != 0;
    } else if (psd->bReaping) {
        KillTimer(psd->hDlg, REAPTIMER);
        psd->bReaping = FALSE;
    }
}

/* The preview timer runs while a preview does. */
static void KeepWatching(PSETTINGSDLG psd) {
    if (psd->lPreview) {
        if (!psd->bWatching) psd->bWatching = SetTimer(psd->hDlg, PREVIEWTIMER, PREVIEWMS, NULL) != 0;
    } else if (psd->bWatching) {
        KillTimer(psd->hDlg, PREVIEWTIMER);
        psd->bWatching = FALSE;
    }
}

/* The preview is gone: its screen goes dark. */
static void PreviewGone(PSETTINGSDLG psd) {
    psd->lPreview = 0;
    KeepWatching(psd);
    if (psd->hPreview) InvalidateRect(psd->hPreview, NULL, FALSE);
}

static void StopPreview(PSETTINGSDLG psd) {
    psd->bPreviewWanted = FALSE;
    if (!psd->lPreview) return;
    EndSaverProgram(psd->lPreview);
    PreviewGone(psd);
}

static void StartPreview(PSETTINGSDLG psd) {
    RECT rc;
    int nChoice;

    nChoice = CurrentChoice(psd->hDlg);
    if (!nChoice || !psd->hPreview) return;
    GetClientRect(psd->hPreview, &rc);
    psd->lPreview = StartSaverPreview(nChoice - 1, rc.right, rc.bottom);
    KeepWatching(psd);
}

/* A new frame of the preview is shown. */
static void WatchTick(PSETTINGSDLG psd) {
    if (psd->lPreview && SaverMiniatureChanged(psd->lPreview)) InvalidateRect(psd->hPreview, NULL, FALSE);
}

/* Test or Setup of the chosen saver. */
static void StartChosen(PSETTINGSDLG psd, int nCommand) {
    char szOwner[IDBUF];
    int nChoice;

    nChoice = CurrentChoice(psd->hDlg);
    if (!nChoice) return;
    if (nCommand == IDC_SETUP) {
        /* The saver's dialog is owned by this one's window on the display. */
        GetDisplayWindowId(psd->hDlg, szOwner, sizeof(szOwner));
        psd->lRunning = StartSaverProgram(nChoice - 1, "/c", "BRIVEL_OWNER_WINDOW", szOwner);
        if (psd->lRunning) {
            psd->bSetupRunning = TRUE;
            psd->hFocusBeforeSetup = GetFocus();
            EnableWindow(psd->hDlg, FALSE);
        }
    } else {
        psd->lRunning = StartSaverProgram(nChoice - 1, "/s", NULL, NULL);
    }
    /* Not started: the preview comes back at once. */
    if (!psd->lRunning) psd->bPreviewWanted = TRUE;
}

/* Starts what waits, once no saver program of the dialog runs. */
static void StartWaiting(PSETTINGSDLG psd) {
    if (CountSaverPrograms() == 0) {
        if (psd->nPending) {
            int nCommand = psd->nPending;
            psd->nPending = 0;
            StartChosen(psd, nCommand);
        }
        if (psd->bPreviewWanted && !psd->lRunning && CountSaverPrograms() == 0) {
            psd->bPreviewWanted = FALSE;
            StartPreview(psd);
        }
    }
    KeepReaping(psd);
}

static void ChosenEnded(PSETTINGSDLG psd) {
    psd->lRunning = 0;
    if (psd->bSetupRunning) {
        psd->bSetupRunning = FALSE;
        EnableWindow(psd->hDlg, TRUE);
        SetActiveWindow(psd->hDlg);
        /* The dialog lost the focus as it was disabled. */
        if (psd->hFocusBeforeSetup && IsWindow(psd->hFocusBeforeSetup)) SetFocus(psd->hFocusBeforeSetup);
        psd->hFocusBeforeSetup = 0;
    }
    psd->bPreviewWanted = TRUE;
}

static void ReapTick(PSETTINGSDLG psd) {
    ReapSaverPrograms();
    if (psd->lRunning && !IsSaverProgramRunning(psd->lRunning)) ChosenEnded(psd);
    /* A preview that ended by itself is not started again until the choice
     * changes; its screen goes dark. */
    if (psd->lPreview && !IsSaverProgramRunning(psd->lPreview)) PreviewGone(psd);
    StartWaiting(psd);
}

/* ---- The dialog ---- */

/* The dialog's state, made anew for hDlg as it starts. */
static PSETTINGSDLG OpenSettings(HWND hDlg) {
    PSETTINGSDLG psd = &sdDialog;

    psd->hDlg = hDlg;
    psd->hPreview = 0;
    psd->lPreview = 0;
    psd->bWatching = FALSE;
    psd->bPreviewWanted = FALSE;
    psd->lRunning = 0;
    psd->bSetupRunning = FALSE;
    psd->hFocusBeforeSetup = 0;
    psd->nPending = 0;
    psd->bReaping = FALSE;
    return psd;
}

/* The state of the dialog hDlg; NULL before it starts and once its window
 * is gone. */
static PSETTINGSDLG SettingsOf(HWND hDlg) {
    return hDlg && sdDialog.hDlg == hDlg ? &sdDialog : NULL;
}

static void CloseSettings(PSETTINGSDLG psd, int nResult) {
    /* The preview ends with the dialog; a Test that runs goes on until its
     * own end. */
    StopPreview(psd);
    psd->nPending = 0;
    if (psd->bReaping) KillTimer(psd->hDlg, REAPTIMER);
    psd->bReaping = FALSE;
    EndDialog(psd->hDlg, nResult);
}

static void EnableChosenButtons(HWND hDlg) {
    BOOL bSaver;

    bSaver = CurrentChoice(hDlg) != 0;
    EnableWindow(GetDlgItem(hDlg, IDC_TEST), bSaver);
    EnableWindow(GetDlgItem(hDlg, IDC_SETUP), bSaver);
}

static void InitSettings(PSETTINGSDLG psd) {
    char szName[NAMEBUF];
    STOREDSETTINGS ss;
    int i, n;

    GetStoredSettings(&ss, szFile, sizeof(szFile));
    SendDlgItemMessagePointer(psd->hDlg, IDC_NAME, CB_ADDSTRING, 0, szNone);
    n = GetSaverCount();
    for (i = 0; i < n; i++) {
        GetSaverName(i, szName, sizeof(szName));
        SendDlgItemMessagePointer(psd->hDlg, IDC_NAME, CB_ADDSTRING, 0, szName);
    }
    SendDlgItemMessage(psd->hDlg, IDC_NAME, CB_SETCURSEL, (WPARAM)StoredChoice(&ss), 0);
    SendDlgItemMessage(psd->hDlg, IDC_DELAY, EM_LIMITTEXT, DELAYCHARS, 0);
    ShowDelay(psd->hDlg, StoredDelay(&ss));
    EnableChosenButtons(psd->hDlg);
    MakePreviewWindow(psd);
}

BOOL CALLBACK SETTINGSDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    PSETTINGSDLG psd;
    int nMinutes;

    if (msg == WM_INITDIALOG) {
        psd = OpenSettings(hDlg);
        InitSettings(psd);
        PostMessage(hDlg, WM_STARTPREVIEW, 0, 0);
        return TRUE;
    }
    psd = SettingsOf(hDlg);
    if (!psd) return FALSE;

    switch (msg) {
        case WM_DESTROY:
            /* The state ends with the window; the preview window, a child,
             * goes with it. */
            psd->hDlg = 0;
            return FALSE;

        case WM_STARTPREVIEW:
            psd->bPreviewWanted = TRUE;
            StartWaiting(psd);
            return TRUE;

        case WM_TIMER:
            if (wParam == PREVIEWTIMER) {
                WatchTick(psd);
                return TRUE;
            }
            if (wParam != REAPTIMER) return FALSE;
            ReapTick(psd);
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
                    StopPreview(psd);
                    psd->bPreviewWanted = TRUE;
                    StartWaiting(psd);
                    return TRUE;

                case IDC_TEST:
                case IDC_SETUP:
                    /* One at a time. */
                    if (psd->lRunning || psd->nPending) {
                        MessageBeep(0);
                        return TRUE;
                    }
                    if (!CurrentChoice(hDlg)) return TRUE;
                    psd->nPending = wParam;
                    StopPreview(psd);
                    StartWaiting(psd);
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
                    CloseSettings(psd, IDOK);
                    return TRUE;

                case IDCANCEL:
                    CloseSettings(psd, IDCANCEL);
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
