/*
 * scrnsave.h: what the saver shell and a saver module share.
 *
 * The shell (skeleton.cpp) owns the program's entry, the full-screen saver
 * window and the rules that end it; the password code (password.cpp) owns
 * the scrambled password and its two dialogs; the arrow control (cparrow.h)
 * is a spin control that a saver's configure dialog may use. A saver module supplies the
 * window procedure of the saver window, the procedure of its configure
 * dialog and RegisterDialogClasses, and fills the shared text buffers below
 * (its GetIniEntries) when its window is created and when its configure
 * dialog opens; the shell fills only szAppName. A module may leave the
 * buffers and its settings to the shell's optional part (scrnopts.h).
 *
 * The module-definition build includes this header to take the addresses of
 * the exported procedures, so their prototypes here are the ones it expects.
 */
#ifndef BRIVEL_SCRNSAVE_H
#define BRIVEL_SCRNSAVE_H

#include <windows.h>

/* The arrow control, a library of its own beside the shell: a saver's
 * configure dialog that uses it registers the class in
 * RegisterDialogClasses. */
#include "cparrow.h"

/* ---- Resources ---- */
#define IDI_SAVER 100 /* class icon of the saver window */

#define IDS_ISPASSWORD 1000  /* "PWProtected" */
#define IDS_INIFILE 1001     /* "control.ini" */
#define IDS_SCREENSAVER 1002 /* "ScreenSaver" */
#define IDS_PASSWORD 1003    /* "Password" */
#define IDS_DIFFERENTPW 1004
#define IDS_CHANGEPW 1005
#define IDS_BADOLDPW 1006
#define IDS_APPNAME 1007 /* "Screen Saver." followed by the display name */
#define IDS_NOHELPMEMORY 1008
#define IDS_HELPFILE 1009 /* "control.hlp" */
#define IDS_EMPTYPW 1010
#define IDS_TRYWAIT 1011    /* the unlock prompt during a wait: "... in %d seconds." */
#define IDS_TRYWAITONE 1012 /* the same with one second left */

#define IDD_CHANGEPASSWORD 2000
#define IDD_GETPASSWORD 2001
#define IDD_INVALIDPASSWORD 2002
#define IDD_CONFIGURE 2003

/* Controls of the change-password dialog */
#define IDC_OLDLABEL 100
#define IDC_NEWLABEL 101
#define IDC_RETYPELABEL 102
#define IDC_OLDEDIT 104
#define IDC_NEWEDIT 105
#define IDC_RETYPEEDIT 106
#define IDC_PWHELP 109

/* Controls of the unlock prompt and the incorrect-password notice */
#define IDC_PROMPTLABEL 103
#define IDC_PROMPTEDIT 107
#define IDC_PROMPTICON 108
#define IDC_PROMPTTEXT 110

/* Help context of the change-password dialog in the system's help file */
#define IDH_CHANGEPASSWORD 9000

/* A password has at most 20 characters; every buffer that holds one has room
 * for them and the terminator. */
#define MAXPASSWORD 20

/* The exit code of a password-protected saver on a display that cannot lock
 * the screen. */
#define EXIT_CANNOTLOCK 4
#define PASSWORDBUF (MAXPASSWORD + 1)

/* ---- Shared buffers, zero-terminated, sizes include the terminator ---- */
extern char szAppName[40];      /* the saver's own section in control.ini */
extern char szName[40];         /* the display name (saver module's data) */
extern char szIniFile[13];      /* "control.ini" */
extern char szIsPassword[22];   /* key of the protection flag */
extern char szScreenSaver[22];  /* section of the shared password */
extern char szPassword[16];     /* key of the shared password */
extern char szDifferentPW[255]; /* new and retyped passwords differ */
extern char szChangePW[30];     /* caption of the change-password messages */
extern char szBadOldPW[255];    /* old password is wrong */
extern char szEmptyPW[255];     /* an empty new password under protection */
extern char szHelpFile[13];     /* "control.hlp" */
extern char szNoHelpMemory[255];
extern char szNotSaved[120]; /* saver module's data: a wsprintf format, %s is GetProfileFailure's text */

/* ---- Shell globals ---- */
extern HINSTANCE hMainInstance; /* the program's instance */
extern HWND hMainWindow;        /* the saver window; 0 in configure mode */
extern UINT MyHelpMessage;      /* the registered help message; 0 if none */

/* The protection flag as the saver module last read or set it. */
extern SHORT bPassword;

/* ---- Supplied by the saver module ---- */
LRESULT CALLBACK ScreenSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK ScreenSaverConfigureDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI RegisterDialogClasses(HINSTANCE hInst);

/* ---- The shell ---- */
BOOL AppInit(HINSTANCE hInst, HINSTANCE hPrev, int nCmdShow, LPSTR lpCmdLine);
BOOL DoConfigureDialog(HINSTANCE hInst, BOOL fOwned);
BOOL fnGetPassword(HWND hWnd);
/* After a profile write failed: a stop notice over hWnd, captioned with the
 * display name, saying that the settings could not be saved and why. */
void SettingsNotSaved(HWND hWnd);
/* The saver module passes every message it does not consume to this one in
 * place of DefWindowProc; it holds the rules that end the saver. */
LRESULT WINAPI DEFSCREENSAVERPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
DWORD CALLBACK HELPMESSAGEFILTERHOOKFUNCTION(int nCode, WPARAM wParam, LPMSG lpMsg);

/* ---- Passwords ---- */
BOOL CALLBACK DLGGETPASSWORD(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DLGINVALIDPASSWORD(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DLGCHANGEPASSWORD(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
/* FALSE while the wait after a wrong password at the unlock prompt runs:
 * 1, 2, 4, 8 and 16 seconds after the first five in a row, 30 after each
 * one past them, counted from the close of the notice; the right password
 * starts the count again. The prompt is not opened again meanwhile. */
BOOL PasswordTryAllowed(void);
/* Saver mode starts the count and the wait where the lock left them
 * (GetLockerGuesses); none without a locker. */
void InitPasswordDelay(void);
/* TRUE when a password is stored (not missing, not empty). */
BOOL PasswordStored(void);
/* Runs the change-password dialog over the configure dialog hDlg. */
void ChangePasswordDialog(HWND hDlg);

/* ---- Password scrambling ---- */
/* Upper-cases a password in place, then scrambles it with Encrypt: the form
 * in which passwords are stored and compared. */
void ConvertString(LPSTR lpszPassword);
/* Scrambles a zero-terminated string in place; keeps its length and never
 * makes a zero byte. */
void Encrypt(LPSTR lpszPassword);
/* One guarded step: the byte XOR the low byte of the mask, kept only when it
 * is an accepted code. TRUE when it was kept. */
BOOL TwiddleBits(BYTE FAR* lpByte, int nMask);

#endif /* BRIVEL_SCRNSAVE_H */
