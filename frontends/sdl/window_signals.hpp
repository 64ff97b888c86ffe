// The signals that end a window session, SIGINT, SIGTERM and SIGHUP, as an
// event in the window's own queue, so that the program ends as after X (its
// screenshot written) and never asks first. SDL's own handlers would say
// SDL_QUIT, as the last window's close does, and leave SIGHUP out.
#pragma once

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>

namespace frontends {

class EndingSignals {
public:
    EndingSignals() = default;
    ~EndingSignals() { stop(); }
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // Takes the signals over, after SDL_Init (with SDL_HINT_NO_SIGNAL_HANDLERS
    // set before it). A signal the process was started ignoring (nohup's
    // SIGHUP) stays ignored. Once only per process; false and `reason` when
    // it cannot be done.
    bool start(std::string& reason);

    // The signals taken are ignored from now on, to the program's exit; no
    // event is pushed after it returns, so it comes before SDL_Quit.
    void stop();

    // Whether one of them came and waits in SDL's queue to be told.
    bool waiting() const { return event_type_ != 0 && SDL_HasEvent(event_type_) == SDL_TRUE; }

    // Whether `event` tells that one of them came.
    bool told(const SDL_Event& event) const { return event_type_ != 0 && event.type == event_type_; }

    // Whether one came, without waiting for its event: for work of many
    // keys on the program's thread (a replay), which looks at every key.
    bool arrived() const { return arrived_.load(std::memory_order_relaxed); }

private:
    void relay();  // the thread's: signals read from the pipe, pushed as events

    static constexpr int count = 3;  // SIGINT, SIGTERM, SIGHUP
    bool taken_[count] = {};
    Uint32 event_type_ = 0;
    std::atomic<bool> arrived_{false};
    int pipe_[2] = {-1, -1};
    std::thread relay_;
};

}  // namespace frontends
