/*
 * bouncer.h: the bouncer saver's own procedures and data.
 *
 * The saver module draws the title and the bouncing three-frame picture on
 * the saver window and runs the configure dialog, whose two information
 * lines it carries scrambled (strdata.cpp). The shell's settings part
 * (scrnopts.h) fills the shared text buffers from its string table, keeps
 * the protection flag in control.ini and runs the dialog's password options.
 */
#ifndef BRIVEL_BOUNCER_H
#define BRIVEL_BOUNCER_H

#include <windows.h>

#include "scrnopts.h"
#include "scrnsave.h"

/* Controls of the configure dialog beside the password options */
#define IDC_COMPANYLINE 1001
#define IDC_WEBLINE 1002

/* The timer of the saver window and the message that starts the title */
#define ID_BITMAPTIMER 200
#define TITLE_TIME 3000
#define STEP_TIME 100
#define WM_STARTTITLE (WM_USER + 10)

/* Each stored byte of the information lines is its text's byte plus this
 * constant, modulo 256. Texts of codes below 0xC1 never store a zero. */
#define DECODE_CONSTANT 0x3F

/* The information lines, zero-terminated, stored scrambled. */
extern char companyNameArray[16]; /* at most 15 characters */
extern char webArray[41];         /* at most 40 characters */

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
