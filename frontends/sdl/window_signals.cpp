#include "frontends/sdl/window_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace frontends {
namespace {

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Where the handler writes, -1 once the window ends; one session per
// process. Handlers run on any thread: only lock-free atomics are safe in them.
std::atomic<int> signal_pipe{-1};
// The handlers between reading signal_pipe and their write.
std::atomic<int> handlers_writing{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Only what is safe in a handler: one byte into a pipe. A full pipe means
// signals already wait to be told: this one may go.
extern "C" void on_ending_signal(int signal)
{
    const int saved = errno;
    handlers_writing.fetch_add(1);
    const int pipe_end = signal_pipe.load();
    if (pipe_end >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = write(pipe_end, &number, 1);
    }
    handlers_writing.fetch_sub(1);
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
    signal_pipe.store(pipe_[1]);
    relay_ = std::thread(&EndingSignals::relay, this);
    for (int i = 0; i < count; ++i) {
        struct sigaction now {};
        if (sigaction(ending_signals[i], nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
            continue;
        struct sigaction ours {};
        ours.sa_handler = on_ending_signal;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_RESTART;
        taken_[i] = sigaction(ending_signals[i], &ours, nullptr) == 0;
    }
    return true;
}

// The order matters. More signals may come while the window ends: the
// handlers were there, the default ones would end the program before its
// screenshot, --export and journal are done, so the signals are ignored
// from now on. A handler may run on another thread meanwhile: the pipe is
// closed only once no handler can write to it, so that none writes into
// whatever file takes the pipe's number.
void EndingSignals::stop()
{
    signal_pipe.store(-1);
    for (int i = 0; i < count; ++i)
        if (taken_[i]) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            sigaction(ending_signals[i], &ignore, nullptr);
            taken_[i] = false;
        }
    // Each handler that saw the pipe counted itself before it looked.
    while (handlers_writing.load() != 0)
        std::this_thread::yield();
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
