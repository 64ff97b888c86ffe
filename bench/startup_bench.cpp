// The headless program's start-up against the smallest program there is:
// `catalogue --keys FILE` on the one key X (start, draw the frame, leave) and
// /bin/true, in one run. Wall time: both started alternately the same way
// (posix_spawn, then wait), median of the rounds. Peak memory: the program's
// own VmHWM, read when it is about to exit (held there by ptrace), since the
// child's rusage also counts the memory of this process before the exec.
//   startup_bench CATALOGUE [ROUNDS]
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void give_up(const char* what)
{
    std::perror(what);
    std::exit(1);
}

void check_exit(const char* program, int status)
{
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", program, status);
        std::exit(1);
    }
}

// Milliseconds from starting `argv`, standard input and output on /dev/null,
// to its end.
double wall_ms(const std::vector<const char*>& argv)
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child;
    if (posix_spawn(&child, argv[0], &files, nullptr, const_cast<char**>(argv.data()), environ) != 0)
        give_up(argv[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&files);
    check_exit(argv[0], status);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// VmHWM of the process `pid`, in KiB.
long peak_kib_of(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE* status = std::fopen(path.c_str(), "r");
    if (!status)
        give_up(path.c_str());
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}

// The peak memory of `argv` after its exec, read as it is about to exit.
long peak_kib(const std::vector<const char*>& argv)
{
    const pid_t child = fork();
    if (child < 0)
        give_up("fork");
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(argv[0], const_cast<char**>(argv.data()));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);  // stopped at the exec
    if (ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT) != 0)
        give_up("ptrace");
    long kib = -1;
    for (int signal = 0;;) {
        ptrace(PTRACE_CONT, child, nullptr, signal);
        waitpid(child, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        signal = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
            kib = peak_kib_of(child);
        else if (WIFSTOPPED(status))
            signal = WSTOPSIG(status);  // the program's own signals go on to it
    }
    check_exit(argv[0], status);
    return kib;
}

template <typename T>
T median(std::vector<T> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench CATALOGUE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 201;
    char executable[PATH_MAX];
    if (!realpath(argv[1], executable)) {
        std::perror(argv[1]);
        return 1;
    }
    // The key script and the run in a scratch directory: nothing is saved.
    char directory[] = "/tmp/catalogue-startup-XXXXXX";
    if (!mkdtemp(directory) || chdir(directory) != 0) {
        std::perror("scratch directory");
        return 1;
    }
    if (FILE* keys = std::fopen("keys", "wb")) {
        std::fputc('X', keys);
        std::fclose(keys);
    }
    const std::vector<const char*> catalogue = {executable, "--keys", "keys", nullptr};
    const std::vector<const char*> floor = {"/bin/true", nullptr};

    std::vector<double> ours_ms, floor_ms;
    std::vector<long> ours_kib, floor_kib;
    for (int i = 0; i < rounds; ++i) {
        ours_ms.push_back(wall_ms(catalogue));
        floor_ms.push_back(wall_ms(floor));
    }
    for (int i = 0; i < 5; ++i) {
        ours_kib.push_back(peak_kib(catalogue));
        floor_kib.push_back(peak_kib(floor));
    }
    std::remove("keys");
    rmdir(directory);

    const double ours_t = median(ours_ms), floor_t = median(floor_ms);
    const long ours_m = median(ours_kib), floor_m = median(floor_kib);
    std::printf("%d interleaved rounds (memory: 5), medians\n", rounds);
    std::printf("catalogue --keys (X): %.2f ms, peak RSS %ld KiB (%.2f MiB)\n", ours_t, ours_m,
                ours_m / 1024.0);
    std::printf("/bin/true:            %.2f ms, peak RSS %ld KiB (%.2f MiB)\n", floor_t, floor_m,
                floor_m / 1024.0);
    std::printf("ratio start-up catalogue / true = %.2f   peak RSS catalogue / true = %.2f\n",
                ours_t / floor_t, static_cast<double>(ours_m) / floor_m);
    return 0;
}
