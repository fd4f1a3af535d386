/*
 * cparrow.cpp: the arrow control, a small up/down spin control of the class
 * "cpArrow".
 *
 * The control shows an upward triangle above a downward one with a line
 * between them, painted on a logical square of 15 by 15 units stretched over
 * the whole client area. A press on a half sends the parent WM_VSCROLL: the
 * half's code at once (line codes with the left button, page codes with the
 * right), then again 200 ms later and every 50 ms after that, always the code
 * of the half under the pointer at that moment; the release sends
 * SB_ENDSCROLL. With Shift held the press is a jump instead: SB_TOP or
 * SB_BOTTOM (left button), SB_THUMBPOSITION or SB_THUMBTRACK (right), then
 * SB_ENDSCROLL, and no repeats. The pressed half is shown inverted and the
 * inversion follows the pointer until the release.
 *
 * The state of a press lives in the module globals below, one set for every
 * control of the class, so only one control can be pressed at a time: any
 * button-down while a press is active is ignored. The halves are the
 * control's window rectangle split at its middle row, which belongs to
 * neither half; the hit test uses the position recorded for the message being
 * processed (GetMessagePos), in screen coordinates.
 *
 * ARROWVSCROLLPROC applies a scroll code to a value that the caller keeps
 * between limits in an ArrowScrollRecord; ODDARROWWINDOW makes a control's
 * width odd so that the arrows have a middle column.
 *
 * The control knows nothing of the program around it: the callback instance
 * of the repeat timer is made for the instance of the control's own window.
 */
#include <windows.h>

#include "cparrow.h"

/* Offsets added to the half's number (0 upper, 1 lower) to form its code. */
#define OFFSET_LINE 0  /* SB_LINEUP, SB_LINEDOWN: left button */
#define OFFSET_PAGE 2  /* SB_PAGEUP, SB_PAGEDOWN: right button */
#define OFFSET_THUMB 4 /* SB_THUMBPOSITION, SB_THUMBTRACK: right jump */
#define OFFSET_JUMP 6  /* SB_TOP, SB_BOTTOM: left jump */

#define FIRST_REPEAT_MS 200
#define NEXT_REPEAT_MS 50

/* The press: 0 while none is active, else the button-down message that began
 * it; the release that ends it is the message one higher. */
static WORD bRight = 0;
static RECT rUp;                   /* upper half of the pressed control, screen */
static RECT rDown;                 /* lower half, screen */
static LPRECT lpUpDown = NULL;     /* the half shown inverted: &rUp, &rDown or none */
static HWND hParent = 0;           /* receives the notifications */
static FARPROC lpArrowProc = NULL; /* thunk of ARROWTIMERPROC while the press repeats */
static HWND hPressed = 0;          /* the control that the press belongs to */

/* The triangles, in the logical square of 15 by 15 units. */
static POINT ArrowUp[3] = {{7, 1}, {3, 5}, {11, 5}};
static POINT ArrowDown[3] = {{7, 13}, {3, 9}, {11, 9}};

BOOL RegisterArrowClass(HINSTANCE hInst) {
    WNDCLASS wc;

    wc.style = CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = ARROWCONTROLPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInst;
    wc.hIcon = 0;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = ARROWCLASSNAME;
    return (BOOL)RegisterClass(&wc);
}

/* Sends the parent one notification from the control hWnd. */
static void Notify(HWND hWnd, WORD wCode) {
    SendMessage(hParent, WM_VSCROLL, wCode, MAKELONG(GetWindowWord(hWnd, GWW_ID), (WORD)hWnd));
}

/* The corners of a rectangle from screen to hWnd's client coordinates, and
 * back. */
static void RectToClient(HWND hWnd, LPRECT lpRect) {
    POINT pt;

    pt.x = lpRect->left;
    pt.y = lpRect->top;
    ScreenToClient(hWnd, &pt);
    lpRect->left = pt.x;
    lpRect->top = pt.y;
    pt.x = lpRect->right;
    pt.y = lpRect->bottom;
    ScreenToClient(hWnd, &pt);
    lpRect->right = pt.x;
    lpRect->bottom = pt.y;
}

static void RectToScreen(HWND hWnd, LPRECT lpRect) {
    POINT pt;

    pt.x = lpRect->left;
    pt.y = lpRect->top;
    ClientToScreen(hWnd, &pt);
    lpRect->left = pt.x;
    lpRect->top = pt.y;
    pt.x = lpRect->right;
    pt.y = lpRect->bottom;
    ClientToScreen(hWnd, &pt);
    lpRect->right = pt.x;
    lpRect->bottom = pt.y;
}

/* 0 when the message's position is over the upper half, 1 over the lower
 * half, -1 over neither. */
static int UpOrDown(void) {
    DWORD dwPos;
    POINT pt;

    dwPos = GetMessagePos();
    pt.x = (SHORT)LOWORD(dwPos);
    pt.y = (SHORT)HIWORD(dwPos);
    if (PtInRect(&rUp, pt)) return 0;
    if (PtInRect(&rDown, pt)) return 1;
    return -1;
}

/* Toggles the inversion of a half (0 upper, any other value lower) and
 * records it as the inverted half. */
static void InvertArrow(HWND hWnd, int nHalf) {
    HDC hDC;

    lpUpDown = nHalf ? &rDown : &rUp;
    hDC = GetDC(hWnd);
    RectToClient(hWnd, lpUpDown);
    InvertRect(hDC, lpUpDown);
    ValidateRect(hWnd, lpUpDown);
    RectToScreen(hWnd, lpUpDown);
    ReleaseDC(hWnd, hDC);
}

static int InvertedHalf(void) {
    if (lpUpDown == &rUp) return 0;
    if (lpUpDown == &rDown) return 1;
    return -1;
}

static void PaintArrow(HWND hWnd) {
    PAINTSTRUCT ps;
    RECT rc;
    HDC hDC;
    HBRUSH hBrush, hOldBrush;
    HPEN hPen, hOldPen;

    hDC = BeginPaint(hWnd, &ps);
    GetClientRect(hWnd, &rc);

    hBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    if (hBrush) {
        FillRect(hDC, &rc, hBrush);
        DeleteObject(hBrush);
    }

    hBrush = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
    hOldBrush = (HBRUSH)SelectObject(hDC, hBrush);

    /* The logical square of 15 by 15 units covers the client area. */
    SetMapMode(hDC, MM_ANISOTROPIC);
    SetViewportOrg(hDC, rc.left, rc.top);
    SetViewportExt(hDC, rc.right - rc.left, rc.bottom - rc.top);
    SetWindowOrg(hDC, 0, 0);
    SetWindowExt(hDC, 15, 15);

    /* The middle line, with the context's own one-pixel pen. */
    MoveTo(hDC, 0, 7);
    LineTo(hDC, 15, 7);

    hPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    hOldPen = (HPEN)SelectObject(hDC, hPen);
    Polygon(hDC, ArrowUp, 3);
    Polygon(hDC, ArrowDown, 3);

    SelectObject(hDC, hOldBrush);
    SelectObject(hDC, hOldPen);
    DeleteObject(hPen);
    DeleteObject(hBrush);
    EndPaint(hWnd, &ps);
}

/* Without its repeat timer a press is one step: the action ends at once. */
static void NoRepeats(HWND hWnd) {
    if (lpArrowProc) {
        FreeProcInstance(lpArrowProc);
        lpArrowProc = NULL;
    }
    Notify(hWnd, SB_ENDSCROLL);
}

static void StartPress(HWND hWnd, UINT msg, WPARAM wParam) {
    int nHalf;

    if (bRight) return;
    bRight = (WORD)msg;
    hPressed = hWnd;
    SetCapture(hWnd);
    hParent = GetParent(hWnd);

    GetWindowRect(hWnd, &rUp);
    CopyRect(&rDown, &rUp);
    rUp.bottom = (SHORT)((rUp.top + rUp.bottom) / 2);
    rDown.top = (SHORT)(rUp.bottom + 1);

    nHalf = UpOrDown();
    lpUpDown = NULL;
    if (nHalf != -1) InvertArrow(hWnd, nHalf);

    if (wParam & MK_SHIFT) {
        /* A jump: its code and the end at once; the press itself goes on
         * until the release, which sends nothing. */
        if (nHalf != -1) Notify(hWnd, (WORD)(nHalf + (msg == WM_LBUTTONDOWN ? OFFSET_JUMP : OFFSET_THUMB)));
        Notify(hWnd, SB_ENDSCROLL);
        return;
    }

    if (nHalf != -1) Notify(hWnd, (WORD)(nHalf + (msg == WM_LBUTTONDOWN ? OFFSET_LINE : OFFSET_PAGE)));
    /* The parent's handler may have ended the press (its window gone). */
    if (!bRight) return;

    lpArrowProc = MakeProcInstance((FARPROC)ARROWTIMERPROC, (HINSTANCE)GetWindowWord(hWnd, GWW_HINSTANCE));
    if (!lpArrowProc || !SetTimer(hWnd, GetWindowWord(hWnd, GWW_ID), FIRST_REPEAT_MS, (TIMERPROC)lpArrowProc))
        NoRepeats(hWnd);
}

void CALLBACK ARROWTIMERPROC(HWND hWnd, UINT msg, UINT idTimer, DWORD dwTime) {
    int nHalf;

    (void)msg;
    (void)dwTime;

    /* A tick that outlived its press (the release came while the parent
     * handled a notification) stops here. */
    if (!bRight || !lpArrowProc) {
        KillTimer(hWnd, idTimer);
        return;
    }

    nHalf = UpOrDown();
    if (nHalf != -1) Notify(hWnd, (WORD)(nHalf + (bRight == WM_RBUTTONDOWN ? OFFSET_PAGE : OFFSET_LINE)));

    /* From now on every 50 ms, while the press repeats. */
    if (lpArrowProc) SetTimer(hWnd, idTimer, NEXT_REPEAT_MS, (TIMERPROC)lpArrowProc);
}

/* The inversion follows the pointer; nothing is sent. */
static void FollowPointer(HWND hWnd) {
    int nCurrent, nTarget;

    nCurrent = InvertedHalf();
    nTarget = UpOrDown();
    if (nTarget != -1) {
        if (nCurrent == 1 - nTarget) InvertArrow(hWnd, nCurrent);
        if (nCurrent != nTarget) InvertArrow(hWnd, nTarget);
    } else if (nCurrent != -1) {
        InvertArrow(hWnd, nCurrent);
        lpUpDown = NULL;
    }
}

static void EndPress(HWND hWnd, UINT msg) {
    if (!bRight || msg != (UINT)(bRight + 1) || hWnd != hPressed) return;
    bRight = 0;
    hPressed = 0;
    ReleaseCapture();

    if (lpUpDown) {
        InvertArrow(hWnd, InvertedHalf());
        lpUpDown = NULL;
    }

    if (lpArrowProc) {
        Notify(hWnd, SB_ENDSCROLL);
        KillTimer(hWnd, GetWindowWord(hWnd, GWW_ID));
        FreeProcInstance(lpArrowProc);
        lpArrowProc = NULL;
    }
}

/* The pressed control is going away: the press ends without a word, so
 * that the next control can be pressed. */
static void DropPress(HWND hWnd) {
    bRight = 0;
    hPressed = 0;
    lpUpDown = NULL;
    if (GetCapture() == hWnd) ReleaseCapture();
    if (lpArrowProc) {
        KillTimer(hWnd, GetWindowWord(hWnd, GWW_ID));
        FreeProcInstance(lpArrowProc);
        lpArrowProc = NULL;
    }
}

/* A double click: the jump code of the half under the pointer and the end,
 * judged by the halves of the last press; the press state stays as it is. */
static void DoubleClick(HWND hWnd, WORD wOffset) {
    int nHalf;

    nHalf = UpOrDown();
    if (nHalf != -1) Notify(hWnd, (WORD)(nHalf + wOffset));
    Notify(hWnd, SB_ENDSCROLL);
}

LRESULT CALLBACK ARROWCONTROLPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            PaintArrow(hWnd);
            return 0;

        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            StartPress(hWnd, msg, wParam);
            return 0;

        case WM_MOUSEMOVE:
            if (bRight && hWnd == hPressed) FollowPointer(hWnd);
            return 0;

        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            EndPress(hWnd, msg);
            return 0;

        case WM_LBUTTONDBLCLK:
            DoubleClick(hWnd, OFFSET_JUMP);
            return 0;

        case WM_RBUTTONDBLCLK:
            DoubleClick(hWnd, OFFSET_THUMB);
            return 0;

        case WM_DESTROY:
            if (bRight && hWnd == hPressed) DropPress(hWnd);
            break;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

SHORT ODDARROWWINDOW(HWND hArrowWnd) {
    RECT rc;

    GetWindowRect(hArrowWnd, &rc);
    if ((rc.right - rc.left) % 2 != 0) return 1;

    rc.right++;
    RectToClient(GetParent(hArrowWnd), &rc);
    MoveWindow(hArrowWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, FALSE);
    return 0;
}

SHORT ARROWVSCROLLPROC(WORD wScroll, SHORT nCurrent, ArrowScrollRecord FAR* lpAsr) {
    SHORT nStart, nStep;
    LONG lCandidate; /* a value plus a step may leave the 16-bit range */

    if (!lpAsr) return nCurrent;

    nStart = nCurrent;
    nStep = 0;
    switch (wScroll) {
        case SB_LINEUP:
            nStep = lpAsr->nLineUpStep;
            break;
        case SB_LINEDOWN:
            nStep = lpAsr->nLineDownStep;
            break;
        case SB_PAGEUP:
            nStep = lpAsr->nPageUpStep;
            break;
        case SB_PAGEDOWN:
            nStep = lpAsr->nPageDownStep;
            break;
        case SB_THUMBPOSITION:
            nStart = lpAsr->nThumbPosValue;
            break;
        case SB_THUMBTRACK:
            nStart = lpAsr->nThumbTrackValue;
            break;
        case SB_TOP:
            nStart = lpAsr->nUpperLimit;
            break;
        case SB_BOTTOM:
            nStart = lpAsr->nLowerLimit;
            break;
        default:
            /* SB_ENDSCROLL, and any code that is no scroll code: the current
             * value, kept within the limits like any other. */
            break;
    }

    lCandidate = (LONG)nStart + (LONG)nStep;
    if (lCandidate > lpAsr->nUpperLimit) {
        lpAsr->bLimitStatus = 2;
        return lpAsr->nUpperLimit;
    }
    if (lCandidate < lpAsr->nLowerLimit) {
        lpAsr->bLimitStatus = 4;
        return lpAsr->nLowerLimit;
    }
    lpAsr->bLimitStatus = 0;
    return (SHORT)lCandidate;
}
