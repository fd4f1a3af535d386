/*
 * strdata.cpp: the bouncer's display name, its two information lines and
 * its notice of a failed write of control.ini.
 *
 * The lines are kept scrambled in the module (each byte of the text plus
 * DECODE_CONSTANT, modulo 256) so that they do not stand in the file as plain
 * text; the configure dialog unscrambles them with DecodeData when it opens.
 */
#include <windows.h>

#include "bouncer.h"

char szName[40] = "Brivel Saver";

/* The notice of a failed write of control.ini lives here, beside the name,
 * rather than in the string table: the module's resources are those it has
 * always had. */
char szNotSaved[120] = "The settings could not be saved in %s.\n\nCorrect this, and then try again, or choose Cancel.";

/* "Brivel Software" */
char companyNameArray[16] = "\x81\xB1\xA8\xB5\xA4\xAB\x5F\x92\xAE\xA5\xB3\xB6\xA0\xB1\xA4";

/* "www.brivel-software.example" */
char webArray[41] =
    "\xB6\xB6\xB6\x6D\xA1\xB1\xA8\xB5\xA4\xAB\x6C\xB2\xAE\xA5"
    "\xB3\xB6\xA0\xB1\xA4\x6D\xA4\xB7\xA0\xAC\xAF\xAB\xA4";
