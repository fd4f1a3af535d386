/*
 * settings.cpp: what the shell says when control.ini lets it down.
 *
 * A write of the settings that fails must never pass for one that was made:
 * the dialog that wrote says so at once, in a stop notice that names the
 * folder and the system's reason (the runtime's GetProfileFailure), and
 * stays open so that the user may try again or cancel.
 */
#include <windows.h>

#include "scrnsave.h"

/* Room for a folder's path and the system's words for the cause. */
#define FAILUREBUF 300

void SettingsNotSaved(HWND hWnd) {
    char szWhy[FAILUREBUF];
    char szText[sizeof(szNotSaved) + FAILUREBUF];

    if (!GetProfileFailure(szWhy, sizeof(szWhy))) lstrcpy(szWhy, "?");
    wsprintf(szText, szNotSaved, (LPSTR)szWhy);
    MessageBox(hWnd, szText, szName, MB_OK | MB_ICONSTOP);
}
