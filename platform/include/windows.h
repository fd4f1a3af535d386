/*
 * windows.h: the one public header of the runtime.
 *
 * It offers the 16-bit Windows programming interface that programs written
 * for that platform expect: the types with their 16-bit sizes, the message,
 * style and code constants, and the services of KERNEL, USER and GDI. The
 * runtime behind it lives in namespace rt and is not visible from here.
 *
 * Sizes follow the 16-bit platform: BOOL, INT-like values, UINT and WPARAM
 * are 16 bits; LONG, DWORD, LPARAM and LRESULT are 32 bits. Handles are
 * 16-bit values of distinct types, so that a window handle cannot be passed
 * where a bitmap handle is expected, while `if (h)`, `h = 0` and `h == 0`
 * read as they always have.
 */
#ifndef BRIVEL_PLATFORM_WINDOWS_H
#define BRIVEL_PLATFORM_WINDOWS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

/* ---- Calling conventions and pointer qualifiers (no meaning here) ---- */
#define FAR
#define NEAR
#define PASCAL
#define CDECL
#define WINAPI
#define CALLBACK
#define _export
#define VOID void
#define CONST const

/* ---- Scalar types ---- */
typedef int16_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint16_t UINT;
typedef int16_t SHORT;
typedef uint16_t WPARAM;
typedef int32_t LPARAM;
typedef int32_t LRESULT;
typedef uint32_t COLORREF;
typedef uint16_t ATOM;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* PSTR;
typedef void* LPVOID;
typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef int* LPINT;

#define TRUE 1
#define FALSE 0

/* ---- Handles ---- */
namespace win16 {

/* A 16-bit handle. Tag tells the kinds apart; Base is the kind it widens
 * to without a cast (every GDI object is an HGDIOBJ, every handle a
 * HANDLE). Narrowing, and making a handle from a number, take a cast. */
struct NoWider {
    constexpr explicit NoWider(WORD) {}
};

template <class Tag, class Base = void> struct Handle {
    using Widened = std::conditional_t<std::is_void_v<Base>, NoWider, Base>;
    WORD value = 0;

    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) {}
    template <class T>
        requires std::is_integral_v<T>
    constexpr explicit Handle(T v) : value(static_cast<WORD>(v)) {}
    template <class T, class B>
        requires(!std::is_same_v<Handle, Handle<T, B>>)
    constexpr explicit Handle(Handle<T, B> other) : value(other.value) {}

    constexpr operator Widened() const { return Widened(value); }
    constexpr explicit operator bool() const { return value != 0; }
    constexpr explicit operator WORD() const { return value; }
    friend constexpr bool operator==(Handle a, Handle b) { return a.value == b.value; }
    friend constexpr bool operator==(Handle a, std::nullptr_t) { return a.value == 0; }
    friend constexpr bool operator<(Handle a, Handle b) { return a.value < b.value; }
};

struct HandleTag;
struct WindowTag;
struct InstanceTag;
struct DcTag;
struct GdiTag;
struct BitmapTag;
struct BrushTag;
struct PenTag;
struct FontTag;
struct RgnTag;
struct PaletteTag;
struct IconTag;
struct MenuTag;
struct GlobalTag;
struct HookTag;

} // namespace win16

typedef win16::Handle<win16::HandleTag> HANDLE;
typedef win16::Handle<win16::WindowTag, HANDLE> HWND;
typedef win16::Handle<win16::InstanceTag, HANDLE> HINSTANCE;
typedef HINSTANCE HMODULE;
typedef win16::Handle<win16::DcTag, HANDLE> HDC;
typedef win16::Handle<win16::GdiTag, HANDLE> HGDIOBJ;
typedef win16::Handle<win16::BitmapTag, HGDIOBJ> HBITMAP;
typedef win16::Handle<win16::BrushTag, HGDIOBJ> HBRUSH;
typedef win16::Handle<win16::PenTag, HGDIOBJ> HPEN;
typedef win16::Handle<win16::FontTag, HGDIOBJ> HFONT;
typedef win16::Handle<win16::RgnTag, HGDIOBJ> HRGN;
typedef win16::Handle<win16::PaletteTag, HGDIOBJ> HPALETTE;
typedef win16::Handle<win16::IconTag, HANDLE> HICON;
typedef HICON HCURSOR;
typedef win16::Handle<win16::MenuTag, HANDLE> HMENU;
typedef win16::Handle<win16::GlobalTag, HANDLE> HGLOBAL;
typedef HGLOBAL HRSRC;

template <class T, class B> struct std::hash<win16::Handle<T, B>> {
    std::size_t operator()(win16::Handle<T, B> h) const noexcept { return h.value; }
};

/* ---- Structures ---- */
typedef struct tagPOINT {
    int16_t x;
    int16_t y;
} POINT, *LPPOINT;

typedef struct tagRECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT, DWORD);
/* A message-filter hook gets the filter code, a word parameter and the
 * message record it may look at (and must not change). */
typedef DWORD(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPMSG lpMsg);
/* A procedure of any kind; cast to its own type before it is called. */
typedef void(CALLBACK* FARPROC)(void);

typedef struct tagWNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASS, *LPWNDCLASS;

typedef struct tagCREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCT, *LPCREATESTRUCT;

typedef struct tagBITMAP {
    int16_t bmType;
    int16_t bmWidth;
    int16_t bmHeight;
    int16_t bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void FAR* bmBits;
} BITMAP, *LPBITMAP;

typedef struct tagTEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
} TEXTMETRIC, *LPTEXTMETRIC;

typedef struct tagLOGFONT {
    int16_t lfHeight; /* negative: the character height in pixels; positive: the cell height */
    int16_t lfWidth;
    int16_t lfEscapement;
    int16_t lfOrientation;
    int16_t lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[32];
} LOGFONT, *LPLOGFONT;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
} PAINTSTRUCT, *LPPAINTSTRUCT;

/* ---- Helper macros ---- */
#define LOBYTE(w) ((BYTE)((WORD)(w) & 0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define LOWORD(l) ((WORD)((DWORD)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)((WORD)(hi))) << 16)))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)MAKELONG(lo, hi))
#define MAKEPOINT(l) (*((POINT FAR*)&(l)))
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))
/* A resource id stands where a resource name may, as a small number. */
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)((WORD)(i)))
#define IS_INTRESOURCE(p) (((uintptr_t)(p)) <= 0xFFFF)

/* ---- Window messages ---- */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_CTLCOLOR 0x0019
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
#define WM_CANCELMODE 0x001F
#define WM_ENTERIDLE 0x0121
#define WM_USER 0x0400

/* Dialog manager messages */
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

/* Control messages and notifications */
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_LIMITTEXT (WM_USER + 21)
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
#define STM_SETICON (WM_USER + 0)
#define STM_GETICON (WM_USER + 1)
#define CB_ADDSTRING (WM_USER + 3)
#define CB_DELETESTRING (WM_USER + 4)
#define CB_GETCOUNT (WM_USER + 6)
#define CB_GETCURSEL (WM_USER + 7)
#define CB_GETLBTEXT (WM_USER + 8)
#define CB_GETLBTEXTLEN (WM_USER + 9)
#define CB_INSERTSTRING (WM_USER + 10)
#define CB_RESETCONTENT (WM_USER + 11)
#define CB_FINDSTRING (WM_USER + 12)
#define CB_SELECTSTRING (WM_USER + 13)
#define CB_SETCURSEL (WM_USER + 14)
#define CB_SHOWDROPDOWN (WM_USER + 15)
#define CB_GETITEMDATA (WM_USER + 16)
#define CB_SETITEMDATA (WM_USER + 17)
#define CB_GETDROPPEDSTATE (WM_USER + 23)
#define CB_FINDSTRINGEXACT (WM_USER + 24)
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define BN_CLICKED 0
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

/* Scroll codes (WM_VSCROLL wParam) */
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

/* WM_CTLCOLOR kinds (high word of the long parameter) */
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

/* WM_GETDLGCODE answers */
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

/* WM_NCHITTEST answers */
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTBORDER 18

/* WM_MOUSEACTIVATE answers */
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

/* WM_ACTIVATE states */
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

/* System commands (WM_SYSCOMMAND wParam) */
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_TASKLIST 0xF130
#define SC_SCREENSAVE 0xF140
#define SC_HOTKEY 0xF150

/* Mouse key states in the word parameter of mouse messages */
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

/* ---- Window styles ---- */
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L

/* Dialog styles */
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

/* Button styles */
#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_LEFTTEXT 0x20L

/* Edit styles */
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L

/* Static styles */
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_NOPREFIX 0x80L

/* Combo box styles */
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L

/* Class styles */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

#define CW_USEDEFAULT ((int16_t)0x8000)

/* ShowWindow commands */
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5
#define SW_SHOWNA 8

/* GetWindowWord / GetWindowLong indices */
#define GWL_WNDPROC (-4)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

/* System metrics */
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_PENWINDOWS 41

/* Stock objects */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13

/* Pen styles */
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

/* Mapping modes */
#define MM_TEXT 1
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

/* Raster operations */
#define SRCCOPY 0x00CC0020L
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define NOTSRCCOPY 0x00330008L
#define PATCOPY 0x00F00021L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

/* Resource types */
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

/* System images */
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDC_ARROW MAKEINTRESOURCE(32512)

/* Message-filter hooks */
#define WH_MSGFILTER (-1)
#define MSGF_DIALOGBOX 0
#define MSGF_MENU 2
#define MSGF_MOVE 3
#define MSGF_SIZE 4
#define MSGF_SCROLLBAR 5

/* Pen Windows registration */
#define RPA_DEFAULT 1

/* Message boxes */
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

/* Menu item flags */
#define MF_BYCOMMAND 0x0000
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002

/* Help engine commands */
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004

/* System colours */
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20

/* Text drawing */
#define TRANSPARENT 1
#define OPAQUE 2
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

/* Font weights and the like */
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_SWISS 0x20
#define LF_FACESIZE 32

/* Dialog results */
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

/* ---- Virtual keys ---- */
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91

/* ================================================================
 * Services. The argument orders are the platform's.
 * ================================================================ */

/* The program's entry point, which the start-up code calls once. */
int PASCAL WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

/* ---- KERNEL ---- */
FARPROC WINAPI MakeProcInstance(FARPROC lpProc, HINSTANCE hInstance);
void WINAPI FreeProcInstance(FARPROC lpProc);
FARPROC WINAPI GetProcAddress(HINSTANCE hModule, LPCSTR lpszProcName);
HINSTANCE WINAPI GetModuleHandle(LPCSTR lpszModuleName);
DWORD WINAPI GetTickCount(void);
int WINAPI LoadString(HINSTANCE hInstance, UINT idResource, LPSTR lpszBuffer, int cbBuffer);
int WINAPI lstrcmp(LPCSTR lpsz1, LPCSTR lpsz2);
int WINAPI lstrcmpi(LPCSTR lpsz1, LPCSTR lpsz2);
int WINAPI lstrlen(LPCSTR lpsz);
LPSTR WINAPI lstrcpy(LPSTR lpszDest, LPCSTR lpszSrc);
LPSTR WINAPI lstrcat(LPSTR lpszDest, LPCSTR lpszSrc);
LPSTR WINAPI AnsiUpper(LPSTR lpsz);
LPSTR WINAPI AnsiLower(LPSTR lpsz);
/* Zeroes cb bytes at lpMem, and unlike a plain fill is never left out by the
 * compiler because the memory is not read again: for buffers that held a
 * password, to be wiped as soon as they have served. */
void WINAPI SecureZeroMemory(LPVOID lpMem, DWORD cb);
int CDECL wsprintf(LPSTR lpszOut, LPCSTR lpszFormat, ...);
UINT WINAPI GetWindowsDirectory(LPSTR lpszBuffer, UINT cbBuffer);
UINT WINAPI GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault, LPCSTR lpszFileName);
int WINAPI GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                                   int cbReturnBuffer, LPCSTR lpszFileName);
BOOL WINAPI WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString, LPCSTR lpszFileName);
/* An extension of this runtime, not a service of the platform: why the last
 * call of a profile function (GetPrivateProfileInt, GetPrivateProfileString,
 * WritePrivateProfileString) could not read or write its file, as the file
 * or folder concerned, ": ", and the system's words for the cause (e.g.
 * "/home/u/.config/brivel: No space left on device"). Copied as
 * GetPrivateProfileString copies a value; the count copied, 0 when that
 * call met no such failure (a missing file is none). */
int WINAPI GetProfileFailure(LPSTR lpszText, int cbText);
void WINAPI FatalAppExit(UINT fuAction, LPCSTR lpszMessageText);

/* Extensions of this runtime, not services of the platform: a saver started
 * by a locker (a program that holds the screen locked while the saver draws
 * in a window of its, such as the desktop's watcher) tells it how the run
 * goes, and only its word opens the desk. Every call does nothing, and
 * ReportToLocker returns FALSE, when no locker started the program. */
#define LOCKER_UNLOCKED 1      /* the right password was typed */
#define LOCKER_CLOSED 2        /* input closed a saver without password protection */
#define LOCKER_WRONGPASSWORD 3 /* a wrong password was typed */
BOOL WINAPI ReportToLocker(UINT uReport);
/* The wrong passwords in a row that the lock has seen before this run, and in
 * *lpdwWait the milliseconds until the next try may come (0 when it may come
 * now); 0 and 0 without a locker. */
int WINAPI GetLockerGuesses(DWORD FAR* lpdwWait);
/* TRUE when the locker requires the password to end this run, whatever the
 * saver's own profile says of protection (the user or the system asked for
 * a lock); FALSE without a locker. */
BOOL WINAPI LockerRequiresPassword(void);
/* Why the keyboard or the pointer may be taken from a locked screen whatever
 * the saver does (the X server set up to break grabs with a key chord), as
 * one sentence copied as GetPrivateProfileString copies a value; the count
 * copied, 0 when there is no such reason. */
int WINAPI GetInputWarning(LPSTR lpszText, int cbText);
/* Why the display cannot hold the screen locked at all (a Wayland compositor
 * without the session lock, an X server inside a Wayland compositor), as one
 * sentence copied the same way; 0 when it can. A password-protected saver
 * does not run where it cannot lock: it ends with ExitWithReason. */
int WINAPI GetLockFailure(LPSTR lpszText, int cbText);
/* Ends the program at once with exit code uExitCode, after saying lpszText in
 * one line on standard error (after the program's name). */
void WINAPI ExitWithReason(UINT uExitCode, LPCSTR lpszText);

/* ---- USER: classes and windows ---- */
ATOM WINAPI RegisterClass(const WNDCLASS FAR* lpwc);
BOOL WINAPI UnregisterClass(LPCSTR lpszClassName, HINSTANCE hInstance);
HWND WINAPI CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y, int nWidth,
                         int nHeight, HWND hwndParent, HMENU hmenu, HINSTANCE hinst, void FAR* lpvCreateParams);
HWND WINAPI CreateWindowEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                           int nWidth, int nHeight, HWND hwndParent, HMENU hmenu, HINSTANCE hinst,
                           void FAR* lpvCreateParams);
BOOL WINAPI DestroyWindow(HWND hwnd);
BOOL WINAPI IsWindow(HWND hwnd);
BOOL WINAPI IsWindowVisible(HWND hwnd);
BOOL WINAPI IsWindowEnabled(HWND hwnd);
BOOL WINAPI ShowWindow(HWND hwnd, int nCmdShow);
BOOL WINAPI EnableWindow(HWND hwnd, BOOL fEnable);
void WINAPI UpdateWindow(HWND hwnd);
void WINAPI MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight, BOOL fRepaint);
LRESULT WINAPI DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI CallWindowProc(WNDPROC wndprc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WORD WINAPI GetWindowWord(HWND hwnd, int nOffset);
LONG WINAPI GetWindowLong(HWND hwnd, int nOffset);
WORD WINAPI SetWindowWord(HWND hwnd, int nOffset, WORD nVal);
LONG WINAPI SetWindowLong(HWND hwnd, int nOffset, LONG nVal);
HWND WINAPI GetParent(HWND hwnd);
void WINAPI GetClientRect(HWND hwnd, LPRECT lprc);
void WINAPI GetWindowRect(HWND hwnd, LPRECT lprc);
void WINAPI SetWindowText(HWND hwnd, LPCSTR lpsz);
int WINAPI GetWindowText(HWND hwnd, LPSTR lpsz, int cbMax);
int WINAPI GetSystemMetrics(int nIndex);
HICON WINAPI LoadIcon(HINSTANCE hinst, LPCSTR pszicon);
HCURSOR WINAPI LoadCursor(HINSTANCE hinst, LPCSTR pszCursor);
void WINAPI ClientToScreen(HWND hwnd, LPPOINT lppt);
void WINAPI ScreenToClient(HWND hwnd, LPPOINT lppt);
HWND WINAPI WindowFromPoint(POINT pt);
/* An extension of this runtime, not a service of the platform: the id, as
 * text, of a window of the display itself that another program can be handed
 * (on X11 the X window's id, "0x1c00007"). For a top-level window, the
 * display's window that shows it, e.g. to be the owner of another program's
 * dialog (BRIVEL_OWNER_WINDOW). For a child window, a window of the display
 * made over the child's client area for another program to draw in (a saver
 * in embedded mode, started with XSCREENSAVER_WINDOW set to the id), which
 * goes when the child is destroyed. Copied as GetWindowText copies; the count
 * copied, 0 where the display has no windows of its own (the headless
 * display) or the window is not shown yet. */
int WINAPI GetDisplayWindowId(HWND hwnd, LPSTR lpszId, int cbId);

/* ---- USER: messages ---- */
BOOL WINAPI GetMessage(LPMSG lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax);
BOOL WINAPI PeekMessage(LPMSG lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax, UINT fuRemove);
BOOL WINAPI TranslateMessage(const MSG FAR* lpmsg);
LONG WINAPI DispatchMessage(const MSG FAR* lpmsg);
BOOL WINAPI PostMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* An extension of this runtime, not a service of the platform: a message's
 * long parameter is 32 bits here, too narrow for a pointer. SendMessagePointer
 * sends a message whose long parameter is a pointer (CB_ADDSTRING's text,
 * CB_GETLBTEXT's buffer, WM_SETTEXT's text), lent to the receiver for as
 * long as it handles the message; the receiver reads it as the runtime's
 * own controls do. */
LRESULT WINAPI SendMessagePointer(HWND hwnd, UINT uMsg, WPARAM wParam, const void FAR* lpData);
LRESULT WINAPI SendDlgItemMessagePointer(HWND hwndDlg, int idControl, UINT uMsg, WPARAM wParam,
                                         const void FAR* lpData);
void WINAPI PostQuitMessage(int nExitCode);
UINT WINAPI RegisterWindowMessage(LPCSTR lpsz);
DWORD WINAPI GetMessagePos(void);
LONG WINAPI GetMessageTime(void);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

/* ---- USER: timers ---- */
UINT WINAPI SetTimer(HWND hwnd, UINT idTimer, UINT uTimeout, TIMERPROC tmprc);
BOOL WINAPI KillTimer(HWND hwnd, UINT idTimer);

/* ---- USER: hooks ---- */
HOOKPROC WINAPI SetWindowsHook(int idHook, HOOKPROC hkprc);
BOOL WINAPI UnhookWindowsHook(int idHook, HOOKPROC hkprc);
DWORD WINAPI DefHookProc(int code, WPARAM wParam, LPMSG lpMsg, HOOKPROC FAR* lphhook);
BOOL WINAPI CallMsgFilter(LPMSG lpmsg, int nCode);

/* ---- USER: input, focus, activation ---- */
HWND WINAPI SetFocus(HWND hwnd);
HWND WINAPI GetFocus(void);
HWND WINAPI GetActiveWindow(void);
HWND WINAPI SetActiveWindow(HWND hwnd);
HWND WINAPI SetCapture(HWND hwnd);
void WINAPI ReleaseCapture(void);
HWND WINAPI GetCapture(void);
HCURSOR WINAPI SetCursor(HCURSOR hcur);
int WINAPI ShowCursor(BOOL fShow);
void WINAPI GetCursorPos(LPPOINT lppt);
void WINAPI SetCursorPos(int x, int y);
int WINAPI GetKeyState(int vkey);

/* ---- USER: painting ---- */
HDC WINAPI GetDC(HWND hwnd);
HDC WINAPI GetWindowDC(HWND hwnd);
int WINAPI ReleaseDC(HWND hwnd, HDC hdc);
HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT lpps);
void WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT FAR* lpps);
void WINAPI InvalidateRect(HWND hwnd, LPCRECT lprc, BOOL fErase);
void WINAPI ValidateRect(HWND hwnd, LPCRECT lprc);
int WINAPI FillRect(HDC hdc, LPCRECT lprc, HBRUSH hbr);

/* ---- USER: rectangles ---- */
void WINAPI SetRect(LPRECT lprc, int nLeft, int nTop, int nRight, int nBottom);
void WINAPI SetRectEmpty(LPRECT lprc);
void WINAPI CopyRect(LPRECT lprcDst, LPCRECT lprcSrc);
BOOL WINAPI IsRectEmpty(LPCRECT lprc);
BOOL WINAPI PtInRect(LPCRECT lprc, POINT pt);
void WINAPI OffsetRect(LPRECT lprc, int x, int y);
void WINAPI InflateRect(LPRECT lprc, int xAmt, int yAmt);
BOOL WINAPI IntersectRect(LPRECT lprcDst, LPCRECT lprcSrc1, LPCRECT lprcSrc2);
BOOL WINAPI UnionRect(LPRECT lprcDst, LPCRECT lprcSrc1, LPCRECT lprcSrc2);
BOOL WINAPI EqualRect(LPCRECT lprc1, LPCRECT lprc2);

/* ---- USER: dialogs ---- */
int WINAPI DialogBox(HINSTANCE hinst, LPCSTR lpszDlgTemp, HWND hwndOwner, DLGPROC dlgprc);
void WINAPI EndDialog(HWND hwndDlg, int nResult);
HWND WINAPI GetDlgItem(HWND hwndDlg, int idControl);
int WINAPI GetDlgCtrlID(HWND hwnd);
void WINAPI SetDlgItemText(HWND hwndDlg, int idControl, LPCSTR lpsz);
int WINAPI GetDlgItemText(HWND hwndDlg, int idControl, LPSTR lpsz, int cbMax);
LRESULT WINAPI SendDlgItemMessage(HWND hwndDlg, int idControl, UINT uMsg, WPARAM wParam, LPARAM lParam);
void WINAPI CheckDlgButton(HWND hwndDlg, int idButton, UINT uCheck);
UINT WINAPI IsDlgButtonChecked(HWND hwndDlg, int idButton);
LRESULT WINAPI DefDlgProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI IsDialogMessage(HWND hwndDlg, LPMSG lpmsg);
HWND WINAPI GetNextDlgTabItem(HWND hwndDlg, HWND hwndCtrl, BOOL fPrevious);
HWND WINAPI GetNextDlgGroupItem(HWND hwndDlg, HWND hwndCtrl, BOOL fPrevious);
int WINAPI MessageBox(HWND hwndParent, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle);
void WINAPI MessageBeep(UINT uAlert);

/* ---- USER: menus ---- */
HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL fRevert);
BOOL WINAPI EnableMenuItem(HMENU hmenu, UINT idEnableItem, UINT uEnable);

/* ---- Help ---- */
BOOL WINAPI WinHelp(HWND hwnd, LPCSTR lpszHelpFile, UINT fuCommand, DWORD dwData);

/* ---- GDI ---- */
HGDIOBJ WINAPI GetStockObject(int fnObject);
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ hgdiobj);
BOOL WINAPI DeleteObject(HGDIOBJ hgdiobj);
int WINAPI GetObject(HGDIOBJ hgdiobj, int cbBuffer, void FAR* lpvObject);
HDC WINAPI CreateCompatibleDC(HDC hdc);
BOOL WINAPI DeleteDC(HDC hdc);
HBITMAP WINAPI LoadBitmap(HINSTANCE hinst, LPCSTR lpszBitmap);
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight);
BOOL WINAPI BitBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc, int nXSrc, int nYSrc,
                   DWORD dwRop);
BOOL WINAPI PatBlt(HDC hdc, int nLeftRect, int nTopRect, int nwidth, int nheight, DWORD fdwRop);
HBRUSH WINAPI CreateSolidBrush(COLORREF clrref);
COLORREF WINAPI SetPixel(HDC hdc, int nXPos, int nYPos, COLORREF clrref);
int WINAPI FrameRect(HDC hdc, LPCRECT lprc, HBRUSH hbr);
void WINAPI InvertRect(HDC hdc, LPCRECT lprc);
void WINAPI DrawFocusRect(HDC hdc, LPCRECT lprc);
BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON hicon);
DWORD WINAPI GetSysColor(int nDspElement);
HBRUSH WINAPI GetSysColorBrush(int nDspElement);

/* ---- GDI: pens, lines, polygons and the mapping mode ---- */
HPEN WINAPI CreatePen(int fnPenStyle, int nWidth, COLORREF clrref);
DWORD WINAPI MoveTo(HDC hdc, int nXPos, int nYPos);
BOOL WINAPI LineTo(HDC hdc, int nXEnd, int nYEnd);
BOOL WINAPI Polygon(HDC hdc, const POINT FAR* lppt, int cPoints);
BOOL WINAPI Rectangle(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
int WINAPI SetMapMode(HDC hdc, int fnMapMode);
int WINAPI GetMapMode(HDC hdc);
DWORD WINAPI SetWindowOrg(HDC hdc, int nXOrigin, int nYOrigin);
DWORD WINAPI SetWindowExt(HDC hdc, int nXExtent, int nYExtent);
DWORD WINAPI SetViewportOrg(HDC hdc, int nXOrigin, int nYOrigin);
DWORD WINAPI SetViewportExt(HDC hdc, int nXExtent, int nYExtent);
DWORD WINAPI GetWindowOrg(HDC hdc);
DWORD WINAPI GetWindowExt(HDC hdc);
DWORD WINAPI GetViewportOrg(HDC hdc);
DWORD WINAPI GetViewportExt(HDC hdc);

/* ---- GDI: text ---- */
HFONT WINAPI CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int fnWeight, BYTE fbItalic,
                        BYTE fbUnderline, BYTE fbStrikeOut, BYTE fbCharSet, BYTE fbOutputPrecision,
                        BYTE fbClipPrecision, BYTE fbQuality, BYTE fbPitchAndFamily, LPCSTR lpszFace);
HFONT WINAPI CreateFontIndirect(const LOGFONT FAR* lplf);
BOOL WINAPI TextOut(HDC hdc, int nXStart, int nYStart, LPCSTR lpszString, int cbString);
int WINAPI DrawText(HDC hdc, LPCSTR lpsz, int cb, LPRECT lprc, UINT fuFormat);
DWORD WINAPI GetTextExtent(HDC hdc, LPCSTR lpszString, int cbString);
BOOL WINAPI GetTextMetrics(HDC hdc, LPTEXTMETRIC lptm);
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF clrref);
COLORREF WINAPI GetTextColor(HDC hdc);
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF clrref);
COLORREF WINAPI GetBkColor(HDC hdc);
int WINAPI SetBkMode(HDC hdc, int fnBkMode);
int WINAPI GetBkMode(HDC hdc);
COLORREF WINAPI GetPixel(HDC hdc, int nXPos, int nYPos);

#endif /* BRIVEL_PLATFORM_WINDOWS_H */
