// The browser's keyboard events as key codes: the same codes the window gives
// for the same keys.
#include "frontends/web/web_keys.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using Codes = std::vector<int>;

Codes codes(const frontends::KeyCodes& k) { return Codes(k.code, k.code + k.count); }

struct Keydown {
    std::string key, code;
    frontends::DomModifiers held;
};

Codes given(const Keydown& e) { return codes(frontends::codes_for_keydown(e.key, e.code, e.held).codes); }
bool prevented(const Keydown& e) { return frontends::codes_for_keydown(e.key, e.code, e.held).prevent_default; }

constexpr frontends::DomModifiers none{};
constexpr frontends::DomModifiers ctrl{true, false, false, false};
constexpr frontends::DomModifiers alt{false, true, false, false};
constexpr frontends::DomModifiers meta{false, false, true, false};
constexpr frontends::DomModifiers alt_graph{false, false, false, true};
// AltGr where the system reports it as Ctrl+Alt as well.
constexpr frontends::DomModifiers ctrl_alt_graph{true, false, false, true};

TEST(WebKeys, KeysWithoutTextGiveTheirPcCodes)
{
    const struct {
        const char* key;
        Codes expected;
    } table[] = {
        {"Enter", {13}}, {"Backspace", {8}}, {"Escape", {27}},
        {"F1", {0, 59}}, {"F2", {0, 60}}, {"F9", {0, 67}}, {"F10", {0, 68}},
        {"F11", {0, 133}}, {"F12", {0, 134}},
        {"Home", {0, 71}}, {"ArrowUp", {0, 72}}, {"PageUp", {0, 73}}, {"ArrowLeft", {0, 75}},
        {"ArrowRight", {0, 77}}, {"End", {0, 79}}, {"ArrowDown", {0, 80}},
        {"PageDown", {0, 81}}, {"Insert", {0, 82}}, {"Delete", {0, 83}},
        // Names older browsers send.
        {"Esc", {27}}, {"Up", {0, 72}}, {"Down", {0, 80}}, {"Del", {0, 83}},
    };
    for (const auto& row : table) {
        EXPECT_EQ(given({row.key, "", none}), row.expected) << row.key;
        EXPECT_TRUE(prevented({row.key, "", none})) << row.key;
    }
}

TEST(WebKeys, KeypadEnterIsEnter)
{
    EXPECT_EQ(given({"Enter", "NumpadEnter", none}), Codes{13});
}

TEST(WebKeys, PrintableKeysGiveNothingOnKeydown)
{
    // Their text comes from the input events, never from both.
    for (const char* key : {"n", "N", "x", " ", "7", "ф", "Ё", "€"})
        EXPECT_EQ(given({key, "KeyN", none}), Codes{}) << key;
    for (const char* key : {"Shift", "Control", "Alt", "AltGraph", "CapsLock", "Dead", "Process",
                            "Unidentified", "F13", "enter", ""})
        EXPECT_EQ(given({key, "", none}), Codes{}) << key;
}

TEST(WebKeys, CtrlLetterGivesOneToTwentySixAndKeepsTheShortcut)
{
    EXPECT_EQ(given({"a", "KeyA", ctrl}), Codes{1});
    EXPECT_EQ(given({"B", "KeyB", ctrl}), Codes{2});
    EXPECT_EQ(given({"z", "KeyZ", ctrl}), Codes{26});
    EXPECT_FALSE(prevented({"r", "KeyR", ctrl}));
    // A Latin layout other than US: the letter the key types.
    EXPECT_EQ(given({"q", "KeyA", ctrl}), Codes{17});
    // A Russian layout: the letter printed at that place on a US keyboard.
    EXPECT_EQ(given({"ф", "KeyA", ctrl}), Codes{1});
    EXPECT_EQ(given({"и", "KeyB", ctrl}), Codes{2});
}

TEST(WebKeys, CtrlCAndCtrlVAreTheCopyAndThePasteNotCodes)
{
    // By the letter typed, or by the place of a non-Latin layout's key; the
    // browser then fires its copy or paste event.
    for (const Keydown& e : std::initializer_list<Keydown>{
             {"c", "KeyC", ctrl}, {"C", "KeyC", ctrl}, {"v", "KeyV", ctrl}, {"V", "KeyV", ctrl},
             {"с", "KeyC", ctrl}, {"м", "KeyV", ctrl}, {"c", "KeyJ", ctrl}}) {
        EXPECT_EQ(given(e), Codes{}) << e.key << " " << e.code;
        EXPECT_FALSE(prevented(e)) << e.key << " " << e.code;
    }
    // A layout whose C or V lies elsewhere: the letter typed counts.
    EXPECT_EQ(given({"j", "KeyC", ctrl}), Codes{10});
}

TEST(WebKeys, ALayoutsLetterCarriesThePlaceOfItsKey)
{
    using frontends::place_letter_for_text;
    EXPECT_EQ(place_letter_for_text("т", "KeyN"), 'n');
    EXPECT_EQ(place_letter_for_text("Ч", "KeyX"), 'x');
    EXPECT_EQ(place_letter_for_text("ы", "KeyS"), 's');
    EXPECT_EQ(place_letter_for_text("ü", "KeyY"), 'y');  // any letter the key gives
    // ASCII is what it is; names, text of several characters and places
    // without a letter carry none.
    for (const auto& [key, code] : std::initializer_list<std::pair<const char*, const char*>>{
             {"n", "KeyN"}, {"q", "KeyA"}, {"Enter", "Enter"}, {"тт", "KeyN"}, {"ж", "Semicolon"},
             {"ё", "Backquote"}, {"т", ""}, {"", "KeyN"}})
        EXPECT_EQ(place_letter_for_text(key, code), 0) << key << " " << code;
}

TEST(WebKeys, TabIsThePagesToMoveTheFocus)
{
    for (const frontends::DomModifiers held : {frontends::DomModifiers{}, ctrl, alt}) {
        EXPECT_EQ(given({"Tab", "Tab", held}), Codes{});
        EXPECT_FALSE(prevented({"Tab", "Tab", held}));
    }
}

TEST(WebKeys, WithCtrlOrAltTheKeysGiveTheirCodesAndTheBrowserKeepsItsShortcuts)
{
    for (const frontends::DomModifiers held : {ctrl, alt}) {
        EXPECT_EQ(given({"ArrowLeft", "ArrowLeft", held}), (Codes{0, 75}));
        EXPECT_EQ(given({"PageDown", "PageDown", held}), (Codes{0, 81}));
        EXPECT_FALSE(prevented({"ArrowLeft", "ArrowLeft", held}));
    }
    EXPECT_EQ(given({"Enter", "Enter", ctrl}), Codes{13});
    EXPECT_EQ(given({"F5", "F5", alt}), (Codes{0, 63}));
}

TEST(WebKeys, TheWindowsOwnCombinationsGiveNothing)
{
    // Alt+Enter toggles the window's fullscreen, Ctrl+F5 takes its screenshot.
    EXPECT_EQ(given({"Enter", "Enter", alt}), Codes{});
    EXPECT_EQ(given({"Enter", "NumpadEnter", alt}), Codes{});
    EXPECT_EQ(given({"F5", "F5", ctrl}), Codes{});
    EXPECT_FALSE(prevented({"F5", "F5", ctrl}));
}

TEST(WebKeys, AltEnterTogglesTheFullScreenOncePerPress)
{
    using frontends::codes_for_keydown;
    for (const char* code : {"Enter", "NumpadEnter"}) {
        const frontends::KeydownCodes pressed = codes_for_keydown("Enter", code, alt);
        EXPECT_TRUE(pressed.toggle_fullscreen) << code;
        EXPECT_TRUE(pressed.prevent_default) << code;
        const frontends::KeydownCodes repeated = codes_for_keydown("Enter", code, alt, true);
        EXPECT_FALSE(repeated.toggle_fullscreen) << code;
        EXPECT_TRUE(repeated.prevent_default) << code;
    }
    // Nothing else toggles it: Enter alone or with Ctrl, Alt with another key,
    // Meta+Alt+Enter (the system's).
    EXPECT_FALSE(codes_for_keydown("Enter", "Enter", none).toggle_fullscreen);
    EXPECT_FALSE(codes_for_keydown("Enter", "Enter", ctrl).toggle_fullscreen);
    EXPECT_FALSE(codes_for_keydown("F5", "F5", alt).toggle_fullscreen);
    EXPECT_FALSE(codes_for_keydown("Enter", "Enter", {false, true, true, false}).toggle_fullscreen);
}

TEST(WebKeys, CtrlWithADigitOrAltWithALetterGivesNothing)
{
    EXPECT_EQ(given({"1", "Digit1", ctrl}), Codes{});
    EXPECT_EQ(given({"x", "KeyX", alt}), Codes{});
    EXPECT_EQ(given({"x", "KeyX", {true, true, false, false}}), Codes{});
}

TEST(WebKeys, WithMetaEverythingIsTheSystems)
{
    EXPECT_EQ(given({"Enter", "Enter", meta}), Codes{});
    EXPECT_EQ(given({"ArrowLeft", "ArrowLeft", meta}), Codes{});
    EXPECT_EQ(given({"c", "KeyC", meta}), Codes{});
}

TEST(WebKeys, AltGrIsNoCtrl)
{
    EXPECT_EQ(given({"@", "KeyQ", ctrl_alt_graph}), Codes{});
    EXPECT_EQ(given({"Enter", "Enter", alt_graph}), Codes{13});
}

TEST(WebKeys, TextReachesTheProgramUnlessAltCtrlOrMetaIsHeld)
{
    EXPECT_TRUE(frontends::text_reaches_program(none));
    EXPECT_TRUE(frontends::text_reaches_program(alt_graph));
    EXPECT_TRUE(frontends::text_reaches_program(ctrl_alt_graph));
    EXPECT_FALSE(frontends::text_reaches_program(alt));
    EXPECT_FALSE(frontends::text_reaches_program(ctrl));
    EXPECT_FALSE(frontends::text_reaches_program(meta));
}

}  // namespace
