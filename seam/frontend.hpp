// The seam between the program and whatever shows its screen and supplies its
// keys: the window, the key script, the web page. The program never knows
// which one runs; it calls getch, and tells the user things through
// seam/messages.hpp, which end up here.
//
// Contract:
// - wait_key is called each time the program wants a key, from the program's
//   only thread. It returns the next code 0-255, blocking for as long as it
//   takes, or nothing when no key will ever come again (then getch throws
//   InputClosed and the program's reading ends). `screen` is the picture as
//   it stands at that moment; a front end that shows the picture presents it
//   here, and only when screen.version() moved since its last present.
// - show_message gets each message the program gives the user, after the text
//   went to standard error; a front end shows it, with the reason when one is
//   given, until the next key it delivers.
// - show_prompt, show_typed, show_table and show_unsaved mirror the screen as
//   text, for a front end that offers it in another form (the page's screen
//   reader view, the window's title) or acts on it (whether a prompt waits
//   decides what a key of a non-Latin layout gives). The text views are valid
//   only during the call.
// - show_saved tells that a save wrote the named file and it stands whole
//   (the page offers it for download).
// - replaying says whether the keys now delivered are an earlier session's,
//   given again to bring it back: the program's saves then write nothing (a
//   save replayed must not overwrite today's file).
// - show_note gets a note of a wrapper's own (the journal's), never the
//   program's, so it goes to no standard error: shown as a message, and kept
//   until it has been shown for a few seconds, whatever keys come meanwhile.
// - quiet says whether the program's messages stay off standard error now:
//   while a session's keys are run again (a dry run, a replay) they were
//   said already, in the session that typed them.
// - present shows `screen` now, without waiting for a key (a front end with
//   no picture does nothing): before work that would keep the first frame
//   waiting, or under a note that work takes a while.
// - ending says, without waiting, whether the user asked the session to end
//   (a signal): work of many keys stops at the next one.
// - offer_bring_back shows `text` (empty: the offer is withdrawn) as the
//   front end's message, offering an earlier session back; while the offer
//   stands, the front end's own key for it (the window's Ctrl+R) makes
//   wait_key throw BringBackAsked instead of giving a key. The offer goes
//   with the next key given.
// - end_at_once comes when the front end must end the process now, without
//   returning (its display went away): each wrapper does the ending work
//   that needs no display, quickly, taking no lock another thread may hold,
//   and passes it on.
// - None of them allocates per key or per frame.
#pragma once

#include "seam/messages.hpp"
#include "graphics/surface.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace gfx {

class Frontend {
public:
    virtual ~Frontend() = default;
    virtual std::optional<std::uint8_t> wait_key(const Surface& screen) = 0;
    virtual void show_message(std::string_view /*text*/, std::string_view /*reason*/) {}
    virtual void show_note(std::string_view text, std::string_view reason) { show_message(text, reason); }
    virtual void show_prompt(std::string_view /*prompt*/) {}
    virtual void show_typed(std::string_view /*line*/) {}
    virtual void show_table(std::span<const RowText> /*rows*/) {}
    virtual void show_unsaved(bool /*unsaved*/) {}
    virtual void show_saved(std::string_view /*file*/) {}
    virtual bool replaying() const { return false; }
    virtual bool quiet() const { return false; }
    virtual void present(const Surface& /*screen*/) {}
    virtual bool ending() const { return false; }
    virtual void offer_bring_back(std::string_view /*text*/) {}
    virtual void end_at_once() {}
};

// Thrown by getch when the attached front end has no more keys (the key
// script ended, the window was closed), or none is attached.
struct InputClosed {};

// Thrown by wait_key when the user took the offer of an earlier session
// (offer_bring_back) instead of typing a key. It goes up through the
// wrappers, none of which has taken a key, to the one that made the offer.
struct BringBackAsked {};

// The attached front end's end_at_once, once per process, when one is
// attached: for a front end that ends the process from deep inside its own
// calls (Xlib's handler of a lost display).
void end_at_once();

// The front end getch and the messages go to; nothing is owned. With none
// attached, getch throws InputClosed.
void attach_frontend(Frontend* frontend);
Frontend* attached_frontend();

}  // namespace gfx
