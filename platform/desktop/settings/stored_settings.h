/*
 * stored_settings.h: the screen-saver settings that the Windows directory
 * holds, as the watcher reads them (desktop/watch_settings.h, its one
 * reader), for the settings dialog to open on: what the dialog shows is
 * what the watcher does.
 *
 * The files are read as the program's own profile calls read them: a file
 * that cannot be read counts as empty and is said on standard error as
 * they say it. The values that the watcher cannot use are not said here;
 * the watcher says them when it reads them.
 */
#ifndef DESKTOP_STORED_SETTINGS_H
#define DESKTOP_STORED_SETTINGS_H

#include <windows.h>

typedef struct tagSTOREDSETTINGS {
    BOOL bActive; /* ScreenSaveActive: a saver is to run at all */
    /* ScreenSaveTimeOut, in seconds, at most as long as the X server
     * counts: the default when it is missing, 0 when it is no delay from
     * one second up, when idleness starts no saver. */
    LONG lDelay;
} STOREDSETTINGS;
typedef STOREDSETTINGS FAR* LPSTOREDSETTINGS;

/* Reads the settings; SCRNSAVE.EXE, the saver's file with its folder (a
 * name without one lies in the Windows directory), is copied to lpszSaver
 * whole, or not at all ("") when none is set or it does not fit in cbSaver
 * bytes with its terminator. */
void GetStoredSettings(LPSTOREDSETTINGS lpss, LPSTR lpszSaver, int cbSaver);

#endif /* DESKTOP_STORED_SETTINGS_H */
