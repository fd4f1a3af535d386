/*
 * bridge.h: what the settings dialog asks of the desktop beyond the
 * platform's services: the screen savers of the saver folder, and the saver
 * programs it starts.
 *
 * The savers are found once, before the dialog runs (run_settings.h), in
 * the order of their names, letter case aside. Saver number i is 0 .. count
 * - 1. Names are in the program's code page; a saver's file is its full
 * path, its bytes as the system names the file, as SCRNSAVE.EXE stores it.
 *
 * A saver program is started by the desktop's launcher (fork and exec, no
 * shell between, a process group of its own), with this program's
 * environment (and one more variable when asked), its standard error, and
 * no standard input; desktop/saver_programs.h keeps them. It runs beside
 * the dialog: ReapSaverPrograms, called from a timer, collects the ones
 * that ended without waiting for any. A program that cannot be started, or
 * that ends with a failure, is said in one line on standard error, for
 * instance
 *
 *   brivel-desktop: /opt/savers/brivel /s: ended with exit code 3
 *
 * A saver that was asked to end is not said to have failed by ending so.
 *
 * A preview is a saver started with "/s" on a screen in memory of this
 * display's size (GetSystemMetrics' SM_CXSCREEN by SM_CYSCREEN), so that it
 * draws the picture it would draw on the screen; its runtime shows that
 * screen reduced, averaged down to the miniature's size, in a frame of
 * shared memory that the bridge made and handed it (BRIVEL_PREVIEW_FD). The
 * dialog asks from a timer whether a new frame came, and draws the last
 * whole one where it likes. The frame goes when its program is asked to
 * end or is collected.
 */
#ifndef DESKTOP_BRIDGE_H
#define DESKTOP_BRIDGE_H

#include <windows.h>

/* ---- The savers of the folder ---- */
int GetSaverCount(void);
/* Copied as GetWindowText copies; the count copied, 0 for no such saver. */
int GetSaverName(int nSaver, LPSTR lpszName, int cbName);
int GetSaverFile(int nSaver, LPSTR lpszFile, int cbFile);
/* The saver whose file lpszFile names (a name without a folder lies in the
 * Windows directory, as the watcher reads it), or -1. */
int FindSaverByFile(LPCSTR lpszFile);

/* ---- Saver programs ---- */
/* Starts saver nSaver with the switch ("/s", "/c"); lpszVar, when not null,
 * is set to lpszValue in its environment. The process id, or 0 when it could
 * not be started (said on standard error). */
LONG StartSaverProgram(int nSaver, LPCSTR lpszSwitch, LPCSTR lpszVar, LPCSTR lpszValue);
/* Asks a started program to end (SIGTERM); one that has not ended two
 * seconds later is killed. */
void EndSaverProgram(LONG lPid);
/* Collects every started program that has ended, without waiting. */
void ReapSaverPrograms(void);
BOOL IsSaverProgramRunning(LONG lPid);
/* Started programs not yet collected, the ones asked to end included. */
int CountSaverPrograms(void);

/* ---- Previews ---- */
/* Starts saver nSaver as a preview, reduced to cx by cy pixels. The process
 * id, or 0 when it could not be started (said on standard error). */
LONG StartSaverPreview(int nSaver, int cx, int cy);
/* Whether the preview lPid finished a frame that DrawSaverMiniature has not
 * drawn yet. */
BOOL SaverMiniatureChanged(LONG lPid);
/* Draws the last whole frame of the preview lPid with its top left corner
 * at that of lprc, clipped to lprc; FALSE, drawing nothing, when there is
 * no such preview or it finished no frame yet. */
BOOL DrawSaverMiniature(HDC hdc, LPCRECT lprc, LONG lPid);

#endif /* DESKTOP_BRIDGE_H */
