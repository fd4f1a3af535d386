/*
 * blank.h: the Blank Screen saver's own ids.
 *
 * The saver module keeps the saver window black and runs its setup dialog;
 * the shell's settings part (scrnopts.h) fills the shared text buffers,
 * keeps the protection flag in the saver's section of control.ini and runs
 * the dialog's password options, whose ids it gives. The shell's header
 * gives the shared ids (strings, the password dialogs, the configure
 * dialog's id).
 */
#ifndef BLANK_H
#define BLANK_H

#include <windows.h>

#include "scrnopts.h"
#include "scrnsave.h"

/* Controls of the setup dialog beside the password options */
#define IDC_SETUPHELP 110

#endif /* BLANK_H */
