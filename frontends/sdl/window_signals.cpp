#include "frontends/sdl/window_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

namespace frontends {
namespace {

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Where the handler writes; one session per process.
volatile std::sig_atomic_t signal_pipe = -1;

// Only what is safe in a handler: one byte into a pipe. A full pipe means
// signals already wait to be told: this one may go.
extern "C" void on_ending_signal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(signal_pipe, &number, 1);
    errno = saved;
}

}  // namespace

bool EndingSignals::start(std::string& reason)
{
    static_assert(std::size(ending_signals) == count);
    event_type_ = SDL_RegisterEvents(1);
    if (event_type_ == static_cast<Uint32>(-1)) {
        event_type_ = 0;
        reason = "SDL has no event number left for the signals";
        return false;
    }
    if (pipe2(pipe_, O_CLOEXEC) != 0 || fcntl(pipe_[1], F_SETFL, O_NONBLOCK) != 0) {
        reason = std::string("cannot make a pipe for the signals: ") + std::strerror(errno);
        return false;
    }
    signal_pipe = pipe_[1];
    relay_ = std::thread(&EndingSignals::relay, this);
    for (int i = 0; i < count; ++i) {
        struct sigaction now {};
        if (sigaction(ending_signals[i], nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
            continue;
        struct sigaction ours {};
        ours.sa_handler = on_ending_signal;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_RESTART;
        taken_[i] = sigaction(ending_signals[i], &ours, &old_[i]) == 0;
    }
    return true;
}

void EndingSignals::stop()
{
    for (int i = 0; i < count; ++i)
        if (taken_[i]) {
            sigaction(ending_signals[i], &old_[i], nullptr);
            taken_[i] = false;
        }
    signal_pipe = -1;
    // The pipe's end, once read to it, is the thread's.
    if (pipe_[1] >= 0)
        close(pipe_[1]);
    if (relay_.joinable())
        relay_.join();
    if (pipe_[0] >= 0)
        close(pipe_[0]);
    pipe_[0] = pipe_[1] = -1;
}

void EndingSignals::relay()
{
    for (;;) {
        unsigned char number = 0;
        const ssize_t got = read(pipe_[0], &number, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            return;
        arrived_.store(true, std::memory_order_relaxed);
        SDL_Event event{};
        event.type = event_type_;
        event.user.code = number;
        SDL_PushEvent(&event);
    }
}

}  // namespace frontends
