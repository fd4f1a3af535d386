/*
 * winmodule.h: what a program's module carries about itself, in the form
 * the build's module tool writes and the runtime's loader reads.
 *
 * The build compiles the module-definition file (.def) and the resource
 * script (.rc) into one generated source file that defines `g_module_image`.
 * Program code never includes this header; only that generated file and the
 * runtime do.
 *
 * The resource data is one little-endian block ("resource block"), whose
 * layout formats/resource_block_format.h describes for the compiler that
 * writes it and the loader that reads it.
 *
 * Resource data is in the platform's own formats: a bitmap is a packed DIB
 * (BITMAPINFOHEADER, colour table, pixels); an icon image is a packed DIB of
 * doubled height (XOR image then AND mask); an icon group is the group
 * directory (reserved, type 1, count, then 14-byte entries whose last u16 is
 * the icon image's id); a string table block holds the 16 strings of ids
 * (block - 1) * 16 to (block - 1) * 16 + 15, each as a length byte followed by
 * that many bytes of code page 1252 text; a dialog is a 16-bit dialog template.
 */
#ifndef BRIVEL_PLATFORM_WINMODULE_H
#define BRIVEL_PLATFORM_WINMODULE_H

#include <windows.h>

struct ModuleExport {
    const char* name; /* exported name, upper case */
    WORD ordinal;
    FARPROC proc;
};

struct ModuleImage {
    const char* name;        /* NAME */
    const char* description; /* DESCRIPTION */
    const char* exetype;     /* EXETYPE, e.g. "WINDOWS 3.1" */
    WORD heap_size;          /* HEAPSIZE */
    WORD stack_size;         /* STACKSIZE */
    const ModuleExport* exports;
    WORD export_count;
    const unsigned char* resources; /* the resource block */
    DWORD resources_size;
};

/* Defined by the build's generated module file. */
extern const ModuleImage g_module_image;

#endif /* BRIVEL_PLATFORM_WINMODULE_H */
