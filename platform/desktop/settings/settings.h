/*
 * settings.h: the desktop's screen-saver settings dialog, its ids and the
 * procedures that the system calls back.
 *
 * The dialog shows a small monitor with the chosen saver running in it, the
 * "Screen Saver" group (the saver by name, Test, Setup, the delay in
 * minutes with an arrow control) and OK and Cancel. OK stores the choice in
 * the platform's own files of the Windows directory, where the watcher
 * reads it:
 *
 *   win.ini     [windows] ScreenSaveActive=1 (0 with "(None)")
 *                         ScreenSaveTimeOut=<the delay in seconds>
 *   system.ini  [boot]    SCRNSAVE.EXE=<the saver's full path>
 */
#ifndef DESKTOP_SETTINGS_H
#define DESKTOP_SETTINGS_H

#include <windows.h>

/* ---- Resources ---- */
#define IDD_SETTINGS 100

#define IDS_NONE 200     /* "(None)", the first choice of the list */
#define IDS_NOTSAVED 201 /* a wsprintf format: %s is GetProfileFailure's text */

/* Controls of the dialog */
#define IDC_MONITOR 300
#define IDC_SAVERGROUP 301
#define IDC_NAMELABEL 302
#define IDC_NAME 303
#define IDC_TEST 304
#define IDC_SETUP 305
#define IDC_DELAYLABEL 306
#define IDC_DELAY 307
#define IDC_DELAYARROW 308
#define IDC_MINUTES 309
/* The window over the monitor's screen that shows the preview, the saver's
 * whole screen reduced; the dialog makes it, over the monitor. */
#define IDC_PREVIEW 310

/* The delay, in minutes */
#define MINDELAY 1
#define MAXDELAY 99
#define DEFAULTDELAY 2

/* ---- Called back by the system ---- */
BOOL CALLBACK SETTINGSDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MONITORWNDPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PREVIEWWNDPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

#endif /* DESKTOP_SETTINGS_H */
