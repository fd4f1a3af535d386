/*
 * bouncer.h: the bouncer saver's own procedures and data.
 *
 * The saver module fills the shared text buffers from its string table, keeps
 * the protection flag in control.ini, draws the title and the bouncing
 * three-frame picture on the saver window, and runs the configure dialog,
 * whose two information lines it carries scrambled (strdata.cpp).
 */
#ifndef BRIVEL_BOUNCER_H
#define BRIVEL_BOUNCER_H

#include <windows.h>

#include "scrnsave.h"

/* Controls of the configure dialog */
#define IDC_PWPROTECTED 108
#define IDC_SETPASSWORD 109
#define IDC_COMPANYLINE 1001
#define IDC_WEBLINE 1002

/* The timer of the saver window and the message that starts the title */
#define ID_BITMAPTIMER 200
#define TITLE_TIME 3000
#define STEP_TIME 100
#define WM_STARTTITLE (WM_USER + 10)

/* Posted by the configure dialog to itself when the settings it read as it
 * opened could not be read: it shows the notice once it shows itself. */
#define WM_READFAILED (WM_USER + 11)
/* Posted by it when the window system lets the keyboard and the pointer be
 * taken from a locked screen (GetInputWarning): that notice comes next. */
#define WM_INPUTWARNING (WM_USER + 12)

/* Each stored byte of the information lines is its text's byte plus this
 * constant, modulo 256. Texts of codes below 0xC1 never store a zero. */
#define DECODE_CONSTANT 0x3F

/* The notice of a control.ini that could not be read, a wsprintf format
 * whose %s is GetProfileFailure's text (strdata.cpp, beside szNotSaved). */
extern char szUnreadable[160];

/* The information lines, zero-terminated, stored scrambled. */
extern char companyNameArray[16]; /* at most 15 characters */
extern char webArray[41];         /* at most 40 characters */

/* Settings */
void GetIniEntries(void);
void GetIniSettings(void);
BOOL WriteProfileInt(LPCSTR szSection, LPCSTR szKey, SHORT i);

/* Pictures */
void DrawTitle(HWND hWnd, LPCSTR bmpFile, SHORT xPosition, SHORT yPosition, SHORT bitXposition, SHORT bitYposition,
               DWORD operation);
void DrawBmp(HWND hWnd, LPCSTR bmpFile, SHORT xPosition, SHORT yPosition, SHORT bitXposition, SHORT bitYposition,
             DWORD operation);
void GetBitmapSize(HWND hWnd, LPCSTR bmpFile);

/* A number from the standard generator scaled to 0..upperBound; a result
 * below lowBound has lowBound added to it. */
SHORT RandomNumber(SHORT lowBound, SHORT upperBound);

/* Unscrambles an information line in place. */
void DecodeData(LPSTR stringArg);

#endif /* BRIVEL_BOUNCER_H */
