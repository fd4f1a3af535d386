// The DIALOG statement of resource scripts: the dialog's header, its
// options and its controls (see compiler.h for the syntax and defaults).
#include "rc/error.h"
#include "rc/parser.h"

namespace rc {

namespace {

// Parses a DIALOG statement into a template and stores its bytes as a resource. The header
// coordinates come first, then the options, then the controls up to END, with tokens consumed
// strictly in script order. Defaults that depend on the options are settled only once all of them
// are read. Each control is either a full CONTROL statement or a short form, whose class, default
// style and operand list come from a table.
constexpr uint32_t WS_POPUP_ = 0x80000000, WS_CHILD_ = 0x40000000, WS_VISIBLE_ = 0x10000000;
constexpr uint32_t WS_CAPTION_ = 0x00C00000, WS_BORDER_ = 0x00800000, WS_SYSMENU_ = 0x00080000;
constexpr uint32_t WS_GROUP_ = 0x00020000, WS_TABSTOP_ = 0x00010000;
constexpr uint32_t DEFAULT_DIALOG_STYLE = WS_POPUP_ | WS_BORDER_ | WS_SYSMENU_;
constexpr uint32_t CONTROL_BASE = WS_CHILD_ | WS_VISIBLE_;

// Which operands a short form takes: edit has no text, and icon has text but may leave out its
// size.
enum class Form { text, edit, icon };

// One row of the short-form table. A new control keyword needs only a row here if its operands fit
// one of the forms.
struct ShortForm {
    std::string_view keyword;
    Form form;
    uint8_t atom;
    uint32_t style;
    // The bits of the default that make a field of its own (a combo box's
    // type): a style that sets any of them sets the field, in place of the
    // default's.
    uint32_t field = 0;
};

// The type is a number in the two low bits, so CBS_TYPE_ is the mask that covers it and
// CBS_SIMPLE_ is one of its values.
constexpr uint32_t CBS_SIMPLE_ = 0x0001, CBS_TYPE_ = 0x0003;

// The short control forms with their class and default style bits.
constexpr ShortForm SHORT_FORMS[] = {
    {"LTEXT", Form::text, CLASS_STATIC, 0x00 | WS_GROUP_},
    {"RTEXT", Form::text, CLASS_STATIC, 0x02 | WS_GROUP_},
    {"CTEXT", Form::text, CLASS_STATIC, 0x01 | WS_GROUP_},
    {"PUSHBUTTON", Form::text, CLASS_BUTTON, 0x00 | WS_TABSTOP_},
    {"DEFPUSHBUTTON", Form::text, CLASS_BUTTON, 0x01 | WS_TABSTOP_},
    {"GROUPBOX", Form::text, CLASS_BUTTON, 0x07},
    {"CHECKBOX", Form::text, CLASS_BUTTON, 0x02 | WS_TABSTOP_},
    {"AUTOCHECKBOX", Form::text, CLASS_BUTTON, 0x03 | WS_TABSTOP_},
    {"RADIOBUTTON", Form::text, CLASS_BUTTON, 0x04},
    {"AUTORADIOBUTTON", Form::text, CLASS_BUTTON, 0x09},
    {"EDITTEXT", Form::edit, CLASS_EDIT, 0x00 | WS_BORDER_ | WS_TABSTOP_},
    {"ICON", Form::icon, CLASS_STATIC, 0x03},
    {"COMBOBOX", Form::edit, CLASS_COMBOBOX, CBS_SIMPLE_ | WS_TABSTOP_, CBS_TYPE_},
};

}  // namespace

// Reads the rest of the statement once the name or id is known; `at` is the token blamed for
// errors that concern the whole dialog.
void ScriptParser::dialog(const Token& at, uint16_t id, const std::string& name) {
    Resource r;
    r.type = RT_DIALOG;
    r.id = id;
    r.name = name;
    r.flags = memory_options();

    Dialog d;
    d.x = coordinate("x");
    expect_punct(",", "after the dialog's x");
    d.y = coordinate("y");
    expect_punct(",", "after the dialog's y");
    d.cx = coordinate("width");
    expect_punct(",", "after the dialog's width");
    d.cy = coordinate("height");

    bool has_style = false, has_font = false;
    dialog_options(d, has_style, has_font);
    // This waits until the options are read because CAPTION may come after or without STYLE. The
    // default is 0x80880000, and 0x80C80000 with a caption; an empty caption counts as none.
    if (!has_style) d.style = DEFAULT_DIALOG_STYLE | (d.caption.empty() ? 0 : WS_CAPTION_);
    // Keeps the style bit and the FONT statement in step: FONT sets the bit, and a STYLE that sets
    // it without FONT is an error.
    if (has_font)
        d.style |= DIALOG_DS_SETFONT;
    else if (d.style & DIALOG_DS_SETFONT)
        fail_at(at, "the dialog has DS_SETFONT but no FONT statement");

    if (!accept_begin()) fail("expected BEGIN or a dialog option (STYLE, CAPTION, FONT, MENU, CLASS)");
    while (!accept_end()) {
        const Token& item_at = peek();
        d.items.push_back(control());
        // Checked after the push, so the 256th control is the one reported.
        if (d.items.size() > 255) fail_at(item_at, "a dialog holds at most 255 controls");
    }
    r.data = write_dialog(d);
    add(std::move(r), at);
}

// Accepts the options in any order, a repeated one replacing the earlier. The first token that is
// no option stays unread for the caller's BEGIN check. The two flags are needed because STYLE 0 is
// a valid style that the value alone would not show.
void ScriptParser::dialog_options(Dialog& d, bool& has_style, bool& has_font) {
    while (!at_end()) {
        if (accept_word("STYLE")) {
            d.style = style(0);
            has_style = true;
        } else if (accept_word("CAPTION")) {
            d.caption = expect_text("the caption");
        } else if (accept_word("FONT")) {
            const Token& size_at = peek();
            const uint32_t size = expression();
            // A negative size wraps to a large unsigned value and fails here too: -8 becomes
            // 0xFFFFFFF8, and the signed cast prints it as -8 again.
            if (size == 0 || size > 0xFFFF)
                fail_at(size_at, "font size " + std::to_string(int32_t(size)) + " is out of range");
            d.point_size = uint16_t(size);
            expect_punct(",", "after the font size");
            d.face = expect_text("the font's face name");
            has_font = true;
        } else if (accept_word("MENU")) {
            const Token& m = next();
            if (m.kind == TokenKind::number) fail_at(m, "a dialog's menu must be given by name");
            if (m.kind != TokenKind::name && m.kind != TokenKind::string) fail_at(m, "expected the menu's name");
            // A string token can hold a zero byte, for instance from the escape \0.
            if (m.text.find('\0') != std::string::npos) refuse_zero_byte(m, "the menu's name");
            // Upper case matches the way named resources are stored; the class name below keeps
            // its case.
            d.menu = upper_case(m.text);
        } else if (accept_word("CLASS")) {
            const Token& c = next();
            if ((c.kind != TokenKind::name && c.kind != TokenKind::string) || c.text.empty())
                fail_at(c, "expected the dialog's class name");
            if (c.text.find('\0') != std::string::npos) refuse_zero_byte(c, "the dialog's class name");
            d.class_name = c.text;
        } else if (peek_word("EXSTYLE") || peek_word("CHARACTERISTICS") || peek_word("VERSION") ||
                   peek_word("LANGUAGE")) {
            fail(upper_case(peek().text) + " is not supported in a 16-bit dialog");
        } else {
            return;
        }
    }
}

// Reads one control. CONTROL has its style before the coordinates, while the short forms have it
// last and optional.
DialogItem ScriptParser::control() {
    const Token& keyword = next();
    DialogItem item;
    if (keyword.kind != TokenKind::name) fail_at(keyword, "expected a control, found '" + keyword.text + "'");

    if (same_word(keyword.text, "CONTROL")) {
        item.text = expect_text("the control's text");
        expect_punct(",", "after the control's text");
        item.id = control_id();
        expect_punct(",", "after the control's id");
        const Token& c = next();
        // The class may be a bare word or a string. Refusing an empty one also makes the first
        // byte below readable.
        if ((c.kind != TokenKind::name && c.kind != TokenKind::string) || c.text.empty())
            fail_at(c, "expected the control's class");
        item.class_atom = class_atom(c.text);
        if (item.class_atom == CLASS_NAMED) {
            if (c.text.find('\0') != std::string::npos) refuse_zero_byte(c, "the control's class");
            // A template reads a first byte from 0x80 up as a standard class.
            if (uint8_t(c.text[0]) >= 0x80) fail_at(c, "a control's class name cannot start with a byte from 0x80 up");
            item.class_name = c.text;
        }
        expect_punct(",", "after the control's class");
        // Only child and visible are preset here, whatever the class; a button written this way
        // gets no tab stop unless its style asks for one.
        item.style = style(CONTROL_BASE);
        expect_punct(",", "after the control's style");
        item.x = coordinate("x");
        expect_punct(",", "after the control's x");
        item.y = coordinate("y");
        expect_punct(",", "after the control's y");
        item.cx = coordinate("width");
        expect_punct(",", "after the control's width");
        item.cy = coordinate("height");
        return item;
    }

    const ShortForm* form = nullptr;
    for (const ShortForm& f : SHORT_FORMS)
        if (same_word(keyword.text, f.keyword)) form = &f;
    if (!form) fail_at(keyword, "unknown control '" + keyword.text + "'");

    item.class_atom = form->atom;
    // Edit forms go straight to the id, so their text stays empty.
    if (form->form != Form::edit) {
        item.text = expect_text("the control's text");
        expect_punct(",", "after the control's text");
    }
    item.id = control_id();
    expect_punct(",", "after the control's id");
    item.x = coordinate("x");
    expect_punct(",", "after the control's x");
    item.y = coordinate("y");
    const bool size_optional = form->form == Form::icon;
    // For an icon this test itself consumes the comma, so the inner check is only for the other
    // forms. Without a comma the size is left unset and no style can follow.
    if (!size_optional || accept_punct(",")) {
        if (!size_optional) expect_punct(",", "after the control's y");
        item.cx = coordinate("width");
        expect_punct(",", "after the control's width");
        item.cy = coordinate("height");
    }
    item.style = CONTROL_BASE | form->style;
    if (accept_punct(",")) {
        // Clearing the field first stops the default type from mixing with the script's. A combo
        // box starts as 0x50010001; with CBS_DROPDOWN (2) it becomes 0x50010002, whereas a plain
        // OR would give type 3, a drop-down list.
        item.style = style(item.style & ~form->field);
        // A style that names no type gets the default type back: WS_VSCROLL alone gives
        // 0x50210001. For forms whose field is 0 both lines change nothing.
        if (!(item.style & form->field)) item.style |= form->style & form->field;
    }
    return item;
}

}  // namespace rc
