// The window's key translation, fed the events SDL delivers for key presses.
#include "frontends/sdl/window_keys.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using frontends::WindowAction;

// Builds a key press by hand, so the translation can be fed without a window or a keyboard. The
// modifiers travel in the event itself, and `repeat` marks the further presses of a key held down;
// by default the press is a first one with no modifier.
SDL_Event down(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, bool repeat = false)
{
    // Value-initialised, so the fields not set below are zero and the same arguments give the same
    // event each run.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

// Takes the press that `down` builds and turns it into a release. Type and state must both change,
// since SDL keeps them in separate fields.
SDL_Event up(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE)
{
    SDL_Event e = down(sym, scancode, mod);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    return e;
}

// SDL's text event names no key and no modifier, so a translation that links text to a key has to
// remember the key-down before it.
SDL_Event text(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the array holds; the zeroed event supplies the terminator
    // even for text that fills it. The longest text here, "аб€в", takes 2 + 2 + 3 + 2 = 9 bytes.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

// A key that gives text: its key-down, then its text, as SDL sends them.
std::vector<SDL_Event> typed(SDL_Keycode sym, SDL_Scancode scancode, const char* utf8,
                             Uint16 mod = KMOD_NONE)
{
    return {down(sym, scancode, mod), text(utf8), up(sym, scancode, mod)};
}

// A press without its release: the paste is expected from the button going down.
SDL_Event middle_click()
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_MIDDLE;
    e.button.state = SDL_PRESSED;
    return e;
}

// For keys and combinations tested without a text event. Where SDL would send text as well,
// `typed` puts it between the press and the release.
std::vector<SDL_Event> pressed(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE)
{
    return {down(sym, scancode, mod), up(sym, scancode, mod)};
}

// Joins event sequences for the table below. `a` is taken by value because it is extended and
// returned. A bare braced list cannot be an operand of +, which is why the rows spell out
// std::vector<SDL_Event>{...}.
std::vector<SDL_Event> operator+(std::vector<SDL_Event> a, const std::vector<SDL_Event>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row: the events go in order to a single translator, and `codes` and `actions` are all that
// may come out. A row that leaves out `actions` expects none.
struct Case {
    // Becomes part of the test's name, so it must be unique and made of letters and digits, with
    // no spaces.
    const char* name;
    std::vector<SDL_Event> events;
    std::string codes;
    std::vector<WindowAction> actions = {};
};

// Builds an expected string that may hold zero bytes. A plain literal assigned to a std::string
// would end at its first zero, so the F1 pair {0, 59} would come out empty; here it has size 2.
// The values are ints so that bytes above 127, such as 0xA6, can be written without a narrowing
// error.
std::string codes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// GoogleTest finds this by argument type; without it a failure would print the raw bytes of the
// row.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WindowKeysTest : public ::testing::TestWithParam<Case> {};

TEST_P(WindowKeysTest, GivesThePcCodes)
{
    // A new translator for each row, so no held key or modifier leaks from one row to the next,
    // while the events within a row share its state.
    frontends::WindowKeys keys;
    std::string got;
    std::vector<WindowAction> actions;
    for (const SDL_Event& e : GetParam().events) {
        const frontends::EventKeys out = keys.translate(e);
        // Appended by count, not as a C string: the first byte of an arrow or function key is 0.
        got.append(reinterpret_cast<const char*>(out.code), out.count);
        // Most events ask for no action, so only real ones are kept, and an empty list means that
        // nothing was asked.
        if (out.action != WindowAction::none)
            actions.push_back(out.action);
    }
    EXPECT_EQ(got, GetParam().codes);
    // Compares the number of actions too: three key-downs of a held Alt+Enter must give one
    // toggle, not three. Codes and actions are gathered apart, so their order relative to each
    // other is not checked.
    EXPECT_EQ(actions, GetParam().actions);
}

// Left and right Alt are kept apart because the right one serves as AltGr: with it "@" on the Q
// key passes, while a key's own letter gives nothing.
constexpr Uint16 shift = KMOD_LSHIFT, ctrl = KMOD_LCTRL, alt = KMOD_LALT, ralt = KMOD_RALT,
                 num = KMOD_NUM;

// Cyrillic bytes are those of code page 866: ж is 0xA6. Keys without text give 0 and then a second
// byte, F1 to F10 running from 59 to 68 and F11 jumping to 133. Ctrl with a letter gives its place
// in the alphabet, S being 19, and the text that follows must not add a second code. On a Russian
// layout the key's place decides the letter, on Dvorak the letter it carries. The Held rows show
// that repeats go on typing letters and arrows but ask for an action only once.
const Case cases[] = {
    {"Letter", typed(SDLK_a, SDL_SCANCODE_A, "a"), "a"},
    {"ShiftedLetter", typed(SDLK_x, SDL_SCANCODE_X, "X", shift), "X"},
    {"Digit", typed(SDLK_7, SDL_SCANCODE_7, "7"), "7"},
    {"Space", typed(SDLK_SPACE, SDL_SCANCODE_SPACE, " "), " "},
    {"CyrillicLetter", typed(0x436, SDL_SCANCODE_SEMICOLON, "ж"), codes({0xA6})},
    {"CyrillicCapital", typed(0x436, SDL_SCANCODE_SEMICOLON, "Ж", shift), codes({0x86})},
    {"CyrillicYo", typed(0x451, SDL_SCANCODE_GRAVE, "ё"), codes({0xF1})},
    {"NumeroSign", typed(SDLK_3, SDL_SCANCODE_3, "№", shift), codes({0xFC})},
    {"CharacterWithoutByteIsItsBaseLetter", typed(SDLK_e, SDL_SCANCODE_E, "é"), "e"},
    {"TextOfSeveralCharacters", {text("аб€в")}, codes({0xA0, 0xA1, '?', 0xA2})},
    {"Enter", pressed(SDLK_RETURN, SDL_SCANCODE_RETURN), "\r"},
    {"KeypadEnter", pressed(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), "\r"},
    {"Backspace", pressed(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), "\b"},
    {"Tab", pressed(SDLK_TAB, SDL_SCANCODE_TAB), "\t"},
    {"Escape", pressed(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), "\x1b"},
    {"F1", pressed(SDLK_F1, SDL_SCANCODE_F1), codes({0, 59})},
    {"F5", pressed(SDLK_F5, SDL_SCANCODE_F5), codes({0, 63})},
    {"F10", pressed(SDLK_F10, SDL_SCANCODE_F10), codes({0, 68})},
    {"F11", pressed(SDLK_F11, SDL_SCANCODE_F11), codes({0, 133})},
    {"F12", pressed(SDLK_F12, SDL_SCANCODE_F12), codes({0, 134})},
    {"Home", pressed(SDLK_HOME, SDL_SCANCODE_HOME), codes({0, 71})},
    {"Up", pressed(SDLK_UP, SDL_SCANCODE_UP), codes({0, 72})},
    {"PageUp", pressed(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP), codes({0, 73})},
    {"Left", pressed(SDLK_LEFT, SDL_SCANCODE_LEFT), codes({0, 75})},
    {"Right", pressed(SDLK_RIGHT, SDL_SCANCODE_RIGHT), codes({0, 77})},
    {"End", pressed(SDLK_END, SDL_SCANCODE_END), codes({0, 79})},
    {"Down", pressed(SDLK_DOWN, SDL_SCANCODE_DOWN), codes({0, 80})},
    {"PageDown", pressed(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN), codes({0, 81})},
    {"Insert", pressed(SDLK_INSERT, SDL_SCANCODE_INSERT), codes({0, 82})},
    {"Delete", pressed(SDLK_DELETE, SDL_SCANCODE_DELETE), codes({0, 83})},
    {"KeypadUpWithoutNumLock", pressed(SDLK_KP_8, SDL_SCANCODE_KP_8), codes({0, 72})},
    {"KeypadDeleteWithoutNumLock", pressed(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD),
     codes({0, 83})},
    {"KeypadDigitWithNumLock", typed(SDLK_KP_8, SDL_SCANCODE_KP_8, "8", num), "8"},
    {"CtrlA", pressed(SDLK_a, SDL_SCANCODE_A, ctrl), codes({1})},
    {"CtrlC", pressed(SDLK_c, SDL_SCANCODE_C, ctrl), codes({3})},
    {"CtrlShiftZ", pressed(SDLK_z, SDL_SCANCODE_Z, ctrl | shift), codes({26})},
    {"CtrlLetterGivesNoTextToo", typed(SDLK_s, SDL_SCANCODE_S, "s", ctrl), codes({19})},
    {"CtrlOnRussianLayoutByKeyPlace", pressed(0x444, SDL_SCANCODE_A, ctrl), codes({1})},
    {"CtrlDigitGivesNothing", typed(SDLK_1, SDL_SCANCODE_1, "1", ctrl), ""},
    {"AltLetterGivesNothing", typed(SDLK_x, SDL_SCANCODE_X, "x", alt), ""},
    {"RightAltLetterGivesNothing", typed(SDLK_x, SDL_SCANCODE_X, "x", ralt), ""},
    {"RightAltShiftedLetterGivesNothing", typed(SDLK_x, SDL_SCANCODE_X, "X", ralt | shift), ""},
    {"RightAltCyrillicGivesNothing", typed(0x447, SDL_SCANCODE_X, "Ч", ralt | shift), ""},
    {"AltGrCharacter", typed(SDLK_q, SDL_SCANCODE_Q, "@", ralt), "@"},
    {"AltGrCyrillic", typed(SDLK_3, SDL_SCANCODE_3, "№", ralt), codes({0xFC})},
    {"TextAfterAltReleased",
     std::vector<SDL_Event>{down(SDLK_LALT, SDL_SCANCODE_LALT, alt),
                            up(SDLK_LALT, SDL_SCANCODE_LALT)} +
         typed(SDLK_x, SDL_SCANCODE_X, "x"),
     "x"},
    {"AltEnterTogglesFullscreen", pressed(SDLK_RETURN, SDL_SCANCODE_RETURN, alt), "",
     {WindowAction::toggle_fullscreen}},
    {"AltKeypadEnterTogglesFullscreen", pressed(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, alt), "",
     {WindowAction::toggle_fullscreen}},
    {"HeldAltEnterTogglesOnce",
     {down(SDLK_RETURN, SDL_SCANCODE_RETURN, alt),
      down(SDLK_RETURN, SDL_SCANCODE_RETURN, alt, true),
      down(SDLK_RETURN, SDL_SCANCODE_RETURN, alt, true)},
     "",
     {WindowAction::toggle_fullscreen}},
    {"CtrlF5TakesAScreenshot", pressed(SDLK_F5, SDL_SCANCODE_F5, ctrl), "",
     {WindowAction::screenshot}},
    {"HeldCtrlF5TakesOne",
     {down(SDLK_F5, SDL_SCANCODE_F5, ctrl), down(SDLK_F5, SDL_SCANCODE_F5, ctrl, true)},
     "",
     {WindowAction::screenshot}},
    {"CtrlF11SwitchesTheScale", pressed(SDLK_F11, SDL_SCANCODE_F11, ctrl), "",
     {WindowAction::toggle_scale}},
    {"HeldCtrlF11SwitchesOnce",
     {down(SDLK_F11, SDL_SCANCODE_F11, ctrl), down(SDLK_F11, SDL_SCANCODE_F11, ctrl, true)},
     "",
     {WindowAction::toggle_scale}},
    {"CtrlShiftCCopiesTheTable", pressed(SDLK_c, SDL_SCANCODE_C, ctrl | shift), "",
     {WindowAction::copy_table}},
    {"CtrlShiftCOnARussianLayoutByPlace", typed(0x441, SDL_SCANCODE_C, "С", ctrl | shift), "",
     {WindowAction::copy_table}},
    {"CtrlShiftVPastes", typed(SDLK_v, SDL_SCANCODE_V, "V", ctrl | shift), "",
     {WindowAction::paste_clipboard}},
    {"CtrlShiftVOnADvorakLayoutByItsLetter", pressed(SDLK_v, SDL_SCANCODE_PERIOD, ctrl | shift), "",
     {WindowAction::paste_clipboard}},
    {"HeldCtrlShiftVPastesOnce",
     {down(SDLK_v, SDL_SCANCODE_V, ctrl | shift), down(SDLK_v, SDL_SCANCODE_V, ctrl | shift, true)},
     "",
     {WindowAction::paste_clipboard}},
    {"CtrlRBringsBack", typed(SDLK_r, SDL_SCANCODE_R, "r", ctrl), "", {WindowAction::bring_back}},
    {"CtrlROnARussianLayoutByPlace", typed(0x43A, SDL_SCANCODE_R, "к", ctrl), "",
     {WindowAction::bring_back}},
    {"HeldCtrlRBringsBackOnce",
     {down(SDLK_r, SDL_SCANCODE_R, ctrl), down(SDLK_r, SDL_SCANCODE_R, ctrl, true)},
     "",
     {WindowAction::bring_back}},
    {"CtrlShiftRGoesToTheProgram", typed(SDLK_r, SDL_SCANCODE_R, "R", ctrl | shift), codes({18})},
    {"ShiftInsertPastes", pressed(SDLK_INSERT, SDL_SCANCODE_INSERT, shift), "",
     {WindowAction::paste_clipboard}},
    {"CtrlInsertGoesToTheProgram", pressed(SDLK_INSERT, SDL_SCANCODE_INSERT, ctrl), codes({0, 82})},
    {"MiddleClickPastesTheSelection", {middle_click()}, "", {WindowAction::paste_selection}},
    {"F11AloneGoesToTheProgram", pressed(SDLK_F11, SDL_SCANCODE_F11), codes({0, 133})},
    {"HeldLetterRepeats",
     {down(SDLK_a, SDL_SCANCODE_A), text("a"), down(SDLK_a, SDL_SCANCODE_A, 0, true), text("a"),
      down(SDLK_a, SDL_SCANCODE_A, 0, true), text("a"), up(SDLK_a, SDL_SCANCODE_A)},
     "aaa"},
    {"HeldArrowRepeats",
     {down(SDLK_LEFT, SDL_SCANCODE_LEFT), down(SDLK_LEFT, SDL_SCANCODE_LEFT, 0, true)},
     codes({0, 75, 0, 75})},
    {"TextOfAKeyThatGaveCodesIsNotTakenTwice",
     {down(SDLK_RETURN, SDL_SCANCODE_RETURN), text("\r"), up(SDLK_RETURN, SDL_SCANCODE_RETURN)},
     "\r"},
    {"TextWithoutKeyAfterARelease",
     pressed(SDLK_RETURN, SDL_SCANCODE_RETURN) + std::vector<SDL_Event>{text("я")},
     codes({13, 0xEF})},
    {"ModifierAloneGivesNothing", pressed(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, shift), ""},
    {"ReleaseGivesNothing", {up(SDLK_RETURN, SDL_SCANCODE_RETURN)}, ""},
};

// The row's name replaces the default index in the test's name, so adding a row does not rename
// the others.
INSTANTIATE_TEST_SUITE_P(Events, WindowKeysTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike the name in `Case`, `what` appears only in failure messages and may be any text. A
// `place_letter` of 0 means that no letter is expected.
struct PlaceCase {
    const char* what;
    std::vector<SDL_Event> events;
    char place_letter;
};

// A key of another layout carries the letter of its place on a US keyboard,
// from which the key queue makes a command while no prompt waits.
TEST(WindowKeysPlace, AKeyWhoseTextIsNotAsciiCarriesItsUsLetter)
{
    // Each row gives exactly one byte in all. The shifted row still expects a small 's'. In the
    // last row the press and release come without text, so the text after them has no key to take
    // a place from.
    const PlaceCase cases[] = {
        {"т on the N key", typed(0x442, SDL_SCANCODE_N, "т"), 'n'},
        {"Ы on the S key, shifted", typed(0x44B, SDL_SCANCODE_S, "Ы", shift), 's'},
        {"ASCII text carries none", typed(SDLK_n, SDL_SCANCODE_N, "n"), 0},
        {"a key with no letter at its place", typed(0x451, SDL_SCANCODE_GRAVE, "ё"), 0},
        {"text after its key was released has no place",
         pressed(0x442, SDL_SCANCODE_N) + std::vector<SDL_Event>{text("т")}, 0},
    };
    for (const PlaceCase& c : cases) {
        // New for each row, so a key pressed in one row cannot lend its place to the next row's
        // text.
        frontends::WindowKeys keys;
        char got = 0;
        int count = 0;
        for (const SDL_Event& e : c.events) {
            const frontends::EventKeys out = keys.translate(e);
            count += out.count;
            // Only the event that gave the byte counts. For "т" that is the text event in the
            // middle; without this test the result of the key-up after it would overwrite the
            // letter.
            if (out.count == 1)
                got = out.place_letter;
        }
        // Checked as well as the letter because `got` starts at 0: a row that expects 0 would
        // otherwise pass when the events gave nothing at all.
        EXPECT_EQ(count, 1) << c.what;
        EXPECT_EQ(got, c.place_letter) << c.what;
    }
}

}  // namespace
