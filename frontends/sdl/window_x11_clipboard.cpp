#include "frontends/sdl/window_x11_clipboard.hpp"

#include "frontends/sdl/window_selection.hpp"
#include "frontends/text/text_file.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace frontends {
namespace {

using Clock = std::chrono::steady_clock;

// A paste holds the window until its text is read: the owner's silence
// ends it, and so does a whole read that takes too long (64 MiB take about
// 3 s), or a signal that ends the program.
constexpr auto read_silence_timeout = std::chrono::seconds(5);
constexpr auto read_timeout = std::chrono::seconds(30);
constexpr auto give_up_check_period = std::chrono::milliseconds(100);
// The clipboard manager's copy when the program ends.
constexpr auto hand_over_timeout = std::chrono::seconds(2);
// The owner's thread answering a copy.
constexpr auto copy_timeout = std::chrono::seconds(2);

struct Atoms {
    Atom clipboard, utf8_string, text_plain_utf8, incr, targets, multiple, atom_pair,
        clipboard_manager, save_targets, property;

    explicit Atoms(Display* display)
    {
        const char* names[] = {"CLIPBOARD", "UTF8_STRING", "text/plain;charset=utf-8", "INCR",
                               "TARGETS", "MULTIPLE", "ATOM_PAIR", "CLIPBOARD_MANAGER",
                               "SAVE_TARGETS", "CATALOGUE_SELECTION"};
        Atom got[std::size(names)];
        XInternAtoms(display, const_cast<char**>(names), static_cast<int>(std::size(names)), False,
                     got);
        clipboard = got[0], utf8_string = got[1], text_plain_utf8 = got[2], incr = got[3];
        targets = got[4], multiple = got[5], atom_pair = got[6], clipboard_manager = got[7];
        save_targets = got[8], property = got[9];
    }
};

// The clipboard's connections (the reader's, the owner's). A request the
// server refuses on one is one on a window its client destroyed meanwhile
// (a paste given up before its answer): nothing to say, and nothing for
// SDL's handler, which the owner's thread must not enter. Errors on other
// connections go to the handler that was there.
std::atomic<Display*> quiet_displays[2] = {nullptr, nullptr};
XErrorHandler handler_before = nullptr;

int ride_out_clipboard_errors(Display* display, XErrorEvent* error)
{
    for (const std::atomic<Display*>& quiet : quiet_displays)
        if (quiet.load() == display)
            return 0;
    return handler_before ? handler_before(display, error) : 0;
}

// A connection of its own, with an unmapped window to receive selections on.
struct Connection {
    Display* display = nullptr;
    Window window = None;
    int slot = 0;  // in quiet_displays

    bool open(const std::string& name, int quiet_slot, std::string& reason)
    {
        display = XOpenDisplay(name.c_str());
        if (!display) {
            reason = "cannot open the X display " + name;
            return false;
        }
        static std::once_flag installed;
        std::call_once(installed, [] { handler_before = XSetErrorHandler(ride_out_clipboard_errors); });
        slot = quiet_slot;
        quiet_displays[slot].store(display);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        // The pieces of a large text are told by property changes.
        XSelectInput(display, window, PropertyChangeMask);
        return true;
    }
    ~Connection()
    {
        if (!display)
            return;
        XCloseDisplay(display);
        quiet_displays[slot].store(nullptr);
    }
};

// For poll: -1 (no end) for Clock::time_point::max().
int milliseconds_until(Clock::time_point deadline)
{
    if (deadline == Clock::time_point::max())
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60'000));
}

// The next event on `display`, waiting for it until `deadline` (and for
// `wake` to be readable, when it is given); false when none came.
bool next_event(Display* display, XEvent& event, Clock::time_point deadline, int wake = -1)
{
    for (;;) {
        if (XPending(display) > 0) {
            XNextEvent(display, &event);
            return true;
        }
        const int wait_ms = milliseconds_until(deadline);
        if (wait_ms == 0)
            return false;
        pollfd ready[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake, POLLIN, 0}};
        if (poll(ready, wake >= 0 ? 2 : 1, wait_ms) > 0 && wake >= 0 && ready[1].revents)
            return false;
    }
}

struct Property {
    Atom type = None;
    int format = 0;
    std::string data;  // as Xlib gives it: 32-bit units as longs
};

// The window's own property, deleted as it is read (which asks an owner
// sending pieces for the next one). More than `limit_bytes` is never read:
// a larger one gives a few bytes more, enough to tell.
Property take_property(Display* display, Window window, Atom name, std::size_t limit_bytes)
{
    Property got;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, static_cast<long>(limit_bytes / 4 + 1), True,
                           AnyPropertyType, &got.type, &got.format, &count, &after,
                           &data) != Success)
        return got;
    if (data) {
        const std::size_t unit = got.format == 8 ? 1 : got.format == 16 ? sizeof(short) : sizeof(long);
        got.data.assign(reinterpret_cast<const char*>(data), count * unit);
        XFree(data);
    }
    return got;
}

}  // namespace

// Reads selections on the thread that asks, on a connection of its own,
// while the program waits for the text.
class X11Clipboard::Reader {
public:
    bool open(const std::string& name, std::string& reason)
    {
        if (!connection_.open(name, 0, reason))
            return false;
        atoms_ = std::make_unique<Atoms>(connection_.display);
        return true;
    }

    bool read(Atom selection, const std::function<bool()>& give_up, std::string& text,
              std::string& reason)
    {
        Display* display = connection_.display;
        const Window window = connection_.window;
        text.clear();
        if (XGetSelectionOwner(display, selection) == None)
            return true;  // nothing to paste, as when the clipboard is empty
        // What a read given up on may still send goes with its property.
        XDeleteProperty(display, window, atoms_->property);
        XSync(display, True);
        XConvertSelection(display, selection, atoms_->utf8_string, atoms_->property, window,
                          CurrentTime);
        IncomingText incoming(largest_text_bytes);
        bool in_pieces = false;
        const Clock::time_point start = Clock::now(), end = start + read_timeout;
        Clock::time_point silence_end = start + read_silence_timeout;
        XEvent event;
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (now >= end || now >= silence_end) {
                reason = incoming.failed() ? incoming.reason()
                         : now >= end ? "not all of it came within " +
                                            std::to_string(read_timeout.count()) + " s"
                                      : "no answer from its owner within " +
                                            std::to_string(read_silence_timeout.count()) + " s";
                return false;
            }
            if (give_up()) {
                reason = "the program is ending";
                return false;
            }
            if (!next_event(display, event, std::min({now + give_up_check_period, end, silence_end})))
                continue;
            IncomingText::Step step = IncomingText::Step::more;
            if (!in_pieces && event.type == SelectionNotify && event.xselection.requestor == window &&
                event.xselection.selection == selection) {
                if (event.xselection.property == None) {
                    reason = "its owner gives no text";
                    return false;
                }
                const Property got = take_property(display, window, atoms_->property, largest_text_bytes);
                if (got.type == atoms_->incr) {
                    // The lower bound of its size, when the owner gives one (xclip does not).
                    in_pieces = true;
                    unsigned long lower_bound = 0;
                    if (got.format == 32 && got.data.size() >= sizeof lower_bound)
                        std::copy_n(got.data.data(), sizeof lower_bound,
                                    reinterpret_cast<char*>(&lower_bound));
                    step = incoming.incremental(lower_bound);
                } else {
                    step = incoming.whole(got.format, got.data);
                }
            } else if (in_pieces && event.type == PropertyNotify && event.xproperty.window == window &&
                       event.xproperty.atom == atoms_->property &&
                       event.xproperty.state == PropertyNewValue) {
                const Property got = take_property(display, window, atoms_->property, largest_text_bytes);
                step = incoming.piece(got.format, got.data);
                silence_end = Clock::now() + read_silence_timeout;
            }
            if (step == IncomingText::Step::done) {
                text = std::move(incoming.text());
                return true;
            }
            if (step == IncomingText::Step::failed) {
                reason = incoming.reason();
                return false;
            }
        }
    }

    const Atoms& atoms() const { return *atoms_; }

private:
    Connection connection_;
    std::unique_ptr<Atoms> atoms_;
};

// Owns the clipboard with the text copied: a thread of its own answers
// other clients' requests for it on a connection of its own, until the
// program ends; then it hands the text to a clipboard manager.
class X11Clipboard::Owner {
public:
    ~Owner()
    {
        if (thread_.joinable()) {
            {
                const std::lock_guard lock(mutex_);
                ending_ = true;
            }
            wake();
            thread_.join();
        }
        for (const int end : wake_)
            if (end >= 0)
                close(end);
    }

    bool open(const std::string& name, std::string& reason)
    {
        if (!connection_.open(name, 1, reason))
            return false;
        atoms_ = std::make_unique<Atoms>(connection_.display);
        if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
            reason = "cannot make a pipe for the clipboard";
            return false;
        }
        thread_ = std::thread(&Owner::serve, this);
        return true;
    }

    bool copy(std::string text, std::string& reason)
    {
        std::unique_lock lock(mutex_);
        to_own_ = std::move(text);
        const std::uint64_t asked = ++copies_asked_;
        wake();
        if (!copied_.wait_for(lock, copy_timeout, [&] { return copies_done_ == asked; })) {
            reason = "the clipboard's thread did not answer";
            return false;
        }
        if (!copy_owned_)
            reason = "the X server gave the clipboard to another client";
        return copy_owned_;
    }

private:
    void wake()
    {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(wake_[1], &byte, 1);
    }

    // The thread's: all that is done on its connection.
    void serve()
    {
        Display* display = connection_.display;
        for (;;) {
            XEvent event;
            // Woken by the program, or an event to answer.
            if (next_event(display, event, Clock::time_point::max(), wake_[0])) {
                handle(event);
                continue;
            }
            char drained[64];
            while (::read(wake_[0], drained, sizeof drained) > 0) {
            }
            std::unique_lock lock(mutex_);
            if (copies_done_ != copies_asked_) {
                text_ = std::move(to_own_);
                lock.unlock();
                XSetSelectionOwner(display, atoms_->clipboard, connection_.window, CurrentTime);
                const bool owned = XGetSelectionOwner(display, atoms_->clipboard) == connection_.window;
                owned_ = owned;
                lock.lock();
                copy_owned_ = owned;
                copies_done_ = copies_asked_;
                copied_.notify_all();
            }
            if (ending_) {
                lock.unlock();
                hand_over();
                return;
            }
        }
    }

    // To the clipboard manager, if one runs and the window still owns the
    // clipboard: it asks for the text (as any client would, answered here)
    // and says when it has it.
    void hand_over()
    {
        Display* display = connection_.display;
        if (!owned_ || XGetSelectionOwner(display, atoms_->clipboard_manager) == None)
            return;
        // The targets worth keeping.
        const Atom keep[] = {atoms_->utf8_string, atoms_->text_plain_utf8};
        XChangeProperty(display, connection_.window, atoms_->property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(keep), static_cast<int>(std::size(keep)));
        XConvertSelection(display, atoms_->clipboard_manager, atoms_->save_targets, atoms_->property,
                          connection_.window, CurrentTime);
        const Clock::time_point deadline = Clock::now() + hand_over_timeout;
        XEvent event;
        while (next_event(display, event, deadline)) {
            if (event.type == SelectionNotify && event.xselection.selection == atoms_->clipboard_manager)
                return;
            handle(event);
        }
    }

    void handle(const XEvent& event)
    {
        if (event.type == SelectionClear && event.xselectionclear.selection == atoms_->clipboard) {
            owned_ = false;
            text_.clear();
        } else if (event.type == SelectionRequest) {
            answer(event.xselectionrequest);
        }
    }

    SelectionTarget target_of(Atom target) const
    {
        if (target == atoms_->targets)
            return SelectionTarget::targets;
        if (target == atoms_->utf8_string || target == atoms_->text_plain_utf8)
            return SelectionTarget::utf8_text;
        if (target == atoms_->multiple)
            return SelectionTarget::multiple;
        return SelectionTarget::other;
    }

    // Sets `property` of `requestor` to what `target` gets; false when refused.
    bool convert(Window requestor, Atom target, Atom property)
    {
        Display* display = connection_.display;
        switch (answer_for(target_of(target), owned_)) {
        case SelectionAnswer::target_list: {
            const Atom given[] = {atoms_->targets, atoms_->multiple, atoms_->utf8_string,
                                  atoms_->text_plain_utf8};
            XChangeProperty(display, requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(given),
                            static_cast<int>(std::size(given)));
            return true;
        }
        case SelectionAnswer::text:
            // A table's text is far smaller than the least request an X
            // server takes (256 KiB): it never needs pieces.
            XChangeProperty(display, requestor, property, target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text_.data()),
                            static_cast<int>(text_.size()));
            return true;
        case SelectionAnswer::each_pair:
            return convert_each(requestor, property);
        case SelectionAnswer::refused:
            break;
        }
        return false;
    }

    // MULTIPLE: `property` of `requestor` holds target and property pairs;
    // each is converted, a refused one's property set to None in the list.
    bool convert_each(Window requestor, Atom property)
    {
        Display* display = connection_.display;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (property == None ||
            XGetWindowProperty(display, requestor, property, 0, 1024, False, atoms_->atom_pair, &type,
                               &format, &count, &after, &data) != Success ||
            !data || format != 32) {
            if (data)
                XFree(data);
            return false;
        }
        std::vector<Atom> pairs(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
        XFree(data);
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
            if (target_of(pairs[i]) == SelectionTarget::multiple ||
                !convert(requestor, pairs[i], pairs[i + 1]))
                pairs[i + 1] = None;
        XChangeProperty(display, requestor, property, atoms_->atom_pair, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(pairs.data()),
                        static_cast<int>(pairs.size()));
        return true;
    }

    void answer(const XSelectionRequestEvent& request)
    {
        // A client too old to name a property gets the target's own.
        const Atom property = request.property == None ? request.target : request.property;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = request.display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        if (request.selection == atoms_->clipboard && request.owner == connection_.window &&
            convert(request.requestor, request.target, property))
            reply.xselection.property = property;
        XSendEvent(connection_.display, request.requestor, False, NoEventMask, &reply);
        XFlush(connection_.display);
    }

    Connection connection_;
    std::unique_ptr<Atoms> atoms_;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    // The thread's alone.
    std::string text_;
    bool owned_ = false;
    // Between the program and the thread.
    std::mutex mutex_;
    std::condition_variable copied_;
    std::string to_own_;
    std::uint64_t copies_asked_ = 0, copies_done_ = 0;
    bool copy_owned_ = false;
    bool ending_ = false;
};

std::unique_ptr<X11Clipboard> X11Clipboard::for_window(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return std::unique_ptr<X11Clipboard>(new X11Clipboard(DisplayString(info.info.x11.display)));
}

X11Clipboard::X11Clipboard(std::string display_name) : display_name_(std::move(display_name)) {}

X11Clipboard::~X11Clipboard() = default;

bool X11Clipboard::read(Selection which, const std::function<bool()>& give_up, std::string& text,
                        std::string& reason)
{
    if (!reader_) {
        auto reader = std::make_unique<Reader>();
        if (!reader->open(display_name_, reason))
            return false;
        reader_ = std::move(reader);
    }
    return reader_->read(which == Selection::clipboard ? reader_->atoms().clipboard : XA_PRIMARY,
                         give_up, text, reason);
}

bool X11Clipboard::copy(std::string text, std::string& reason)
{
    if (!owner_) {
        auto owner = std::make_unique<Owner>();
        if (!owner->open(display_name_, reason))
            return false;
        owner_ = std::move(owner);
    }
    return owner_->copy(std::move(text), reason);
}

}  // namespace frontends
