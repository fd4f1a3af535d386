/*
 * skeleton.cpp: the saver shell.
 *
 * WINMAIN prepares the run (Pen Windows, the section name, the help message
 * and its message-filter hook), then either creates the full-screen saver
 * window and runs the message loop until it is gone, or runs the saver
 * module's configure dialog; at the end it undoes its preparation in reverse.
 *
 * DEFSCREENSAVERPROC is the default procedure of the saver window. It decides
 * which inputs end the saver (a key, a mouse button, a mouse movement of more
 * than 3 pixels from where the cursor was first seen, a loss of activation
 * judged like a movement) and runs the close sequence, which asks
 * fnGetPassword whether the saver may close. The unlock prompt runs modally
 * from inside it, so the procedure is entered again while it asks: bClosing
 * keeps a second close sequence from starting.
 *
 * The help hook catches F1 in the program's dialogs and posts MyHelpMessage
 * to the dialog that holds the focus.
 */
#include <windows.h>

#include "scrnsave.h"

#define SZ_CLASSNAME "WindowsScreenSaverClass"

/* Pen Windows' registration procedure: flags, then register or unregister. */
typedef void(CALLBACK* LPFNREGISTERPENAPP)(WORD wFlags, BOOL fRegister);

HINSTANCE hMainInstance;
HWND hMainWindow = 0;
char szAppName[40];
UINT MyHelpMessage;

static FARPROC fpMessageFilter;
static HOOKPROC _fnNextMsgFilterHookFunc;

/* State of DEFSCREENSAVERPROC, for the whole run. */
static BOOL bMouseAnchored = FALSE;
static POINT ptMouseAnchor;
static BOOL bClosing = FALSE;

static char szLockFailure[300];
static const char szNoLockedRun[] = "; a password-protected saver does not run there";

int PASCAL WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    MSG msg;
    int nExitCode = 0;
    HINSTANCE hPenWin;
    LPFNREGISTERPENAPP lpfnRegisterPenApp;

    hMainInstance = hInstance;

    hPenWin = (HINSTANCE)GetSystemMetrics(SM_PENWINDOWS);
    lpfnRegisterPenApp = (LPFNREGISTERPENAPP)GetProcAddress(hPenWin, "RegisterPenApp");
    if (lpfnRegisterPenApp) (*lpfnRegisterPenApp)(RPA_DEFAULT, TRUE);

    LoadString(hInstance, IDS_APPNAME, szAppName, sizeof(szAppName));

    MyHelpMessage = RegisterWindowMessage(szAppName);
    if (MyHelpMessage) {
        /* Without a callback instance there is no hook to install; the run
         * goes on without help routing. */
        fpMessageFilter = MakeProcInstance((FARPROC)HELPMESSAGEFILTERHOOKFUNCTION, hMainInstance);
        if (fpMessageFilter) _fnNextMsgFilterHookFunc = SetWindowsHook(WH_MSGFILTER, (HOOKPROC)fpMessageFilter);
    }

    if (!lstrcmpi(lpCmdLine, "/s") || !lstrcmpi(lpCmdLine, "-s") || !lstrcmpi(lpCmdLine, "s")) {
        if (AppInit(hInstance, hPrevInstance, nCmdShow, lpCmdLine)) {
            while (GetMessage(&msg, 0, 0, 0)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            nExitCode = msg.wParam;
        }
    } else if (!lstrcmpi(lpCmdLine, "/c") || !lstrcmpi(lpCmdLine, "-c") || !lstrcmpi(lpCmdLine, "c")) {
        nExitCode = DoConfigureDialog(hInstance, TRUE);
    } else {
        nExitCode = DoConfigureDialog(hInstance, FALSE);
    }

    if (lpfnRegisterPenApp) (*lpfnRegisterPenApp)(RPA_DEFAULT, FALSE);
    if (MyHelpMessage && fpMessageFilter) {
        UnhookWindowsHook(WH_MSGFILTER, (HOOKPROC)fpMessageFilter);
        FreeProcInstance(fpMessageFilter);
    }
    return nExitCode;
}

/* Whether the run ends only with the password: the protection flag, read
 * before the module has loaded the shared buffers of its names, or the
 * locker's demand. */
static BOOL IsProtected(HINSTANCE hInst) {
    char szFile[sizeof(szIniFile)];
    char szKey[sizeof(szIsPassword)];

    if (LockerRequiresPassword()) return TRUE;
    LoadString(hInst, IDS_INIFILE, szFile, sizeof(szFile));
    LoadString(hInst, IDS_ISPASSWORD, szKey, sizeof(szKey));
    return GetPrivateProfileInt(szAppName, szKey, 0, szFile) != 0;
}

BOOL AppInit(HINSTANCE hInst, HINSTANCE hPrev, int nCmdShow, LPSTR lpCmdLine) {
    WNDCLASS cls;
    int cxScreen, cyScreen;

    (void)nCmdShow;
    (void)lpCmdLine;

    /* One saver at a time. */
    if (hPrev) return FALSE;

    /* A saver started again by its locker keeps the wait of the lock. */
    InitPasswordDelay();

    /* A protected saver runs only where the screen can be held locked: one
     * that only looked locked would be worse than none. */
    if (IsProtected(hInst) &&
        GetLockFailure(szLockFailure, sizeof(szLockFailure) - sizeof(szNoLockedRun))) {
        lstrcat(szLockFailure, szNoLockedRun);
        ExitWithReason(EXIT_CANNOTLOCK, szLockFailure);
    }

    cls.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    cls.lpfnWndProc = ScreenSaverProc;
    cls.cbClsExtra = 0;
    cls.cbWndExtra = 0;
    cls.hInstance = hInst;
    cls.hIcon = LoadIcon(hInst, MAKEINTRESOURCE(IDI_SAVER));
    cls.hCursor = 0;
    cls.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    cls.lpszMenuName = NULL;
    cls.lpszClassName = SZ_CLASSNAME;
    if (!RegisterClass(&cls)) return FALSE;

    cxScreen = GetSystemMetrics(SM_CXSCREEN);
    cyScreen = GetSystemMetrics(SM_CYSCREEN);
    hMainWindow = CreateWindowEx(WS_EX_TOPMOST, SZ_CLASSNAME, "", WS_POPUP | WS_VISIBLE, 0, 0, cxScreen, cyScreen, 0, 0,
                                 hInst, NULL);
    return hMainWindow ? TRUE : FALSE;
}

BOOL DoConfigureDialog(HINSTANCE hInst, BOOL fOwned) {
    FARPROC fpDialog;
    HWND hwndOwner;

    fpDialog = MakeProcInstance((FARPROC)ScreenSaverConfigureDialog, hInst);
    if (!fpDialog) return FALSE;

    hwndOwner = fOwned ? GetActiveWindow() : (HWND)0;
    if (RegisterDialogClasses(hInst)) {
        hMainWindow = 0;
        DialogBox(hInst, MAKEINTRESOURCE(IDD_CONFIGURE), hwndOwner, (DLGPROC)fpDialog);
    }
    FreeProcInstance(fpDialog);
    return TRUE;
}

/* TRUE when the saver may close: not protected, or the right password was
 * typed in the unlock prompt. The flag is read afresh at every attempt; a
 * locker that requires the password overrides it for the whole run. A
 * locker that started the saver hears which of the two it was before the
 * saver closes; a refusal tells it nothing. */
BOOL fnGetPassword(HWND hWnd) {
    HINSTANCE hInst;
    FARPROC fpDialog;
    int nResult;

    hInst = (HINSTANCE)GetWindowWord(hWnd, GWW_HINSTANCE);
    if (!LockerRequiresPassword() && !GetPrivateProfileInt(szAppName, szIsPassword, 0, szIniFile)) {
        ReportToLocker(LOCKER_CLOSED);
        return TRUE;
    }
    fpDialog = MakeProcInstance((FARPROC)DLGGETPASSWORD, hInst);
    if (!fpDialog) return FALSE;
    nResult = DialogBox(hInst, MAKEINTRESOURCE(IDD_GETPASSWORD), hWnd, (DLGPROC)fpDialog);
    FreeProcInstance(fpDialog);

    /* -1 means the prompt could not be shown: refuse the close. */
    if (nResult != TRUE) return FALSE;
    ReportToLocker(LOCKER_UNLOCKED);
    return TRUE;
}

/* Asks whether the saver may close and posts WM_CLOSE when it may. A refusal
 * brings the saver back to running; after a refusal on a mouse movement the
 * next movement takes a new anchor instead of asking again at once. */
static LRESULT CloseSaver(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (bClosing) return 0;
    bClosing = TRUE;

    if (fnGetPassword(hMainWindow)) {
        PostMessage(hWnd, WM_CLOSE, 0, 0);
    } else {
        bClosing = FALSE;
        SetFocus(hWnd);
        if (msg == WM_MOUSEMOVE) bMouseAnchored = FALSE;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

/* The first movement only takes the anchor; after it, a cursor more than 3
 * pixels (city-block) from the anchor ends the saver. */
static LRESULT MouseMoved(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    POINT pt;
    SHORT dx, dy;

    if (!bMouseAnchored) {
        GetCursorPos(&ptMouseAnchor);
        bMouseAnchored = TRUE;
        return DefWindowProc(hWnd, msg, wParam, lParam);
    }

    GetCursorPos(&pt);
    dx = (SHORT)(pt.x - ptMouseAnchor.x);
    if (dx < 0) dx = (SHORT)-dx;
    dy = (SHORT)(pt.y - ptMouseAnchor.y);
    if (dy < 0) dy = (SHORT)-dy;

    if (dx + dy <= 3) return DefWindowProc(hWnd, msg, wParam, lParam);
    return CloseSaver(hWnd, msg, wParam, lParam);
}

/* Moves the cursor a pixel on at each click; at the bottom-right corner,
 * where it cannot go right and down, it steps left instead. */
static void NudgeCursor(void) {
    POINT pt, pt2;
    SHORT x;

    GetCursorPos(&pt);
    SetCursorPos((SHORT)(pt.x + 1), (SHORT)(pt.y + 1));
    GetCursorPos(&pt2);

    if (pt2.x != (SHORT)(pt.x + 1) && pt2.y != (SHORT)(pt.y + 1))
        x = (SHORT)(pt.x - 1);
    else
        x = (SHORT)(pt.x + 1);
    SetCursorPos(x, (SHORT)(pt.y - 1));
}

LRESULT WINAPI DEFSCREENSAVERPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DESTROY:
            PostQuitMessage(0);
            break;

        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
            if (wParam) break;
            return MouseMoved(hWnd, msg, wParam, lParam);

        case WM_SETCURSOR:
            SetCursor(0);
            break;

        case WM_NCACTIVATE:
            /* Keep the activation, except to the unlock prompt. */
            if (wParam == 0 && !bClosing) return 0;
            break;

        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return CloseSaver(hWnd, msg, wParam, lParam);

        case WM_SYSCOMMAND:
            if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE) return 0;
            break;

        case WM_MOUSEMOVE:
            return MouseMoved(hWnd, msg, wParam, lParam);

        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            NudgeCursor();
            return CloseSaver(hWnd, msg, wParam, lParam);
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

DWORD CALLBACK HELPMESSAGEFILTERHOOKFUNCTION(int nCode, WPARAM wParam, LPMSG lpMsg) {
    HWND hWnd;
    HWND hParent;

    if (nCode < 0) return DefHookProc(nCode, wParam, lpMsg, &_fnNextMsgFilterHookFunc);
    /* Menus, scroll bars, moving and sizing: processed normally. */
    if (nCode != MSGF_DIALOGBOX) return 0;

    /* Only the key-down of F1 is routed. A record without a window gives no
     * dialog to post to, so that one is passed on too. */
    if (!lpMsg || lpMsg->message != WM_KEYDOWN || lpMsg->wParam != VK_F1 || !lpMsg->hwnd)
        return DefHookProc(nCode, wParam, lpMsg, &_fnNextMsgFilterHookFunc);

    /* The focus is usually on a control: climb to the first window that is
     * not a child, which is the dialog. */
    hWnd = lpMsg->hwnd;
    while (GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD) {
        hParent = (HWND)GetWindowWord(hWnd, GWW_HWNDPARENT);
        if (!hParent) break;
        hWnd = hParent;
    }
    PostMessage(hWnd, MyHelpMessage, 0, 0);
    return 1;
}
