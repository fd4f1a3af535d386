/*
 * cparrow.h: the arrow control, a small up/down spin control of the class
 * "cpArrow", for the configure dialogs of the savers and for the desktop's
 * settings dialog.
 *
 * A press on a half sends its parent WM_VSCROLL codes (line codes with the
 * left button, page codes with the right, jumps with Shift), repeated while
 * the button is held. The word parameter is the code; the long parameter is
 * MAKELONG(child id, control window). A dialog that uses the control
 * registers the class (RegisterArrowClass) before it opens and applies the
 * codes to its value with ARROWVSCROLLPROC.
 *
 * The program that uses the control exports ARROWCONTROLPROC and
 * ARROWTIMERPROC in its module-definition file: the repeat timer of a press
 * reaches ARROWTIMERPROC through a callback instance of the control window's
 * own instance.
 */
#ifndef BRIVEL_CPARROW_H
#define BRIVEL_CPARROW_H

#include <windows.h>

#define ARROWCLASSNAME "cpArrow"

/* A value kept between limits: the caller fills the eight numbers, and
 * ARROWVSCROLLPROC reports in bLimitStatus how the last value came out:
 * 0 within the limits, 2 cut back to nUpperLimit, 4 raised to nLowerLimit.
 * Steps are added as they stand, so the downward ones are negative. */
typedef struct tagArrowScrollRecord {
    SHORT nLineUpStep;
    SHORT nLineDownStep;
    SHORT nPageUpStep;
    SHORT nPageDownStep;
    SHORT nUpperLimit; /* also the value SB_TOP selects */
    SHORT nLowerLimit; /* also the value SB_BOTTOM selects */
    SHORT nThumbPosValue;
    SHORT nThumbTrackValue;
    BYTE bLimitStatus;
} ArrowScrollRecord, FAR* LPARROWSCROLLRECORD;

/* Registers "cpArrow" for the instance; the registration result. */
BOOL RegisterArrowClass(HINSTANCE hInst);
LRESULT CALLBACK ARROWCONTROLPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
/* The repeat timer of a press, reached through its callback instance. */
void CALLBACK ARROWTIMERPROC(HWND hWnd, UINT msg, UINT idTimer, DWORD dwTime);
/* Widens an arrow control by one pixel when its width is even, so that the
 * arrows have a middle column: 1 when it was odd already, 0 when widened. */
SHORT ODDARROWWINDOW(HWND hArrowWnd);
/* The value that a scroll code makes of nCurrent, kept within the record's
 * limits (the upper one tested first). */
SHORT ARROWVSCROLLPROC(WORD wScroll, SHORT nCurrent, ArrowScrollRecord FAR* lpAsr);

#endif /* BRIVEL_CPARROW_H */
