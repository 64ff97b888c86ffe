// The executable: picks the front end from the command line, runs the
// program, and writes the screenshot when asked.
#include "catalogue/commands.hpp"
#include "catalogue/last_session_offer.hpp"
#include "catalogue/resume.hpp"
#include "files/write_check.hpp"
#include "frontends/interactive.hpp"
#include "frontends/text/encodings.hpp"
#include "frontends/text/paste.hpp"
#include "frontends/png_file.hpp"
#include "frontends/wrappers/recording.hpp"
#include "frontends/wrappers/replay.hpp"
#include "frontends/script/key_script.hpp"
#include "frontends/text/text_file.hpp"
#include "frontends/wrappers/with_text_files.hpp"
#include "frontends/wrappers/wrapped_frontend.hpp"
#include "seam/frontend.hpp"
#include "graphics/graphics.hpp"
#include "record/record.hpp"

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A paste types no more rows than the table has slots, no more characters
// than a line stores: the front ends cannot see the record table, so the
// sizes they count with are checked here, where both are in view.
static_assert(frontends::table_capacity == table_size, "a paste counts the table's slots wrongly");
static_assert(frontends::line_capacity == str_longest, "a paste counts a line's characters wrongly");

namespace {

// Turns the command line into one front end, runs the command loop on it, and turns whatever
// failed into an exit status. Options are only collected at first; then the import is read, the
// record file created, and the key source or window opened, so bad arguments end the program
// before it starts. The front end is built in layers, keys or window innermost, then the text
// files, then the recording, and is attached for the length of catalogue_main. The screenshot is
// written from a hook during that call, the export after it, and both report through the same
// status variable.
constexpr int status_ok = 0;
constexpr int status_screenshot_failed = 1;
constexpr int status_export_failed = 1;
constexpr int status_keys_unreadable = 1;
constexpr int status_output_failed = 1;
// Bad options and files that cannot be opened for import, recording or keys all end with this
// status; failures found later, while running or writing results, give 1.
constexpr int status_usage = 2;
constexpr int status_no_window = 255;

const char usage_text[] =
    "Usage: catalogue [--keys FILE|-] [--record FILE] [--screenshot FILE.png]\n"
    "                 [--scale=fit|integer] [--resume[=FILE]] [--no-journal]\n"
    "                 [--accessible|--no-accessible] [--import FILE]\n"
    "                 [--import-encoding=NAME] [--export FILE]\n"
    "       catalogue -h | --help | --version\n"
    "\n"
    "Keeps a catalogue of up to 35 product entries on a 640 x 480, 16-colour screen.\n"
    "With no options it opens a window.\n"
    "\n"
    "Options:\n"
    "  --keys FILE        run without a window: every byte of FILE is one key code,\n"
    "                     in order ('-' reads standard input); the program ends\n"
    "                     when the keys run out\n"
    "  --record FILE      write every key code the program reads to FILE, as it\n"
    "                     reads it (FILE is emptied once the session starts);\n"
    "                     --keys FILE replays the session\n"
    "  --screenshot FILE  write the screen as a PNG when the program stops reading keys\n"
    "  --import FILE      type the rows of FILE (TSV, or CSV with ';' or ',') as\n"
    "                     entries before the first key (a FIFO is read to its\n"
    "                     end first, waiting for a writer as cat does); its\n"
    "                     encoding is recognised (UTF-8, UTF-16, Windows-1251,\n"
    "                     KOI8-R, code page 866, Windows-1252)\n"
    "  --import-encoding=NAME  read the --import FILE as NAME instead: utf-8,\n"
    "                     utf-16le, utf-16be, cp1251, cp1252, koi8-r or cp866\n"
    "  --export FILE      write the table to FILE as UTF-8 TSV when the program\n"
    "                     stops reading keys (a FILE that cannot be written is\n"
    "                     refused at the start)\n"
    "  --scale=fit|integer  how the window's picture grows: fit (the default) the\n"
    "                     largest size that fits, drawn sharp; integer whole\n"
    "                     multiples of 640 x 480 only\n"
    "  --resume[=FILE]    bring back the newest earlier window session whose table\n"
    "                     was not empty (or the session of the journal FILE, a\n"
    "                     regular file): its keys up to the one that ended it are\n"
    "                     given again, with saves writing nothing, then it goes\n"
    "                     on in the window\n"
    "  --no-journal       keep no journal of this window session\n"
    "  --accessible, --no-accessible  give screen readers the window's prompts,\n"
    "                     typed text, table and messages, or not (by default:\n"
    "                     when the desktop's accessibility is on)\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Keys:\n"
    "  N         add an entry: type each of its six fields and press Enter\n"
    "            (a line takes up to 30 characters; Backspace takes back\n"
    "            a character); with 35 entries the fields are read\n"
    "            and nothing is added (\"The table is full.\")\n"
    "  D         delete the entry at the position typed (0 is the top row)\n"
    "  Q, Y, F   sort by name, godn, garant\n"
    "  S         save the table to data.dat in the current directory\n"
    "  X         leave (nothing is saved)\n"
    "  Alt+Enter toggle fullscreen (window)\n"
    "  Ctrl+F5   save a screenshot as catalogue-NNN.png (window)\n"
    "  Ctrl+F11  switch the scaling between fit and integer (window)\n"
    "  Ctrl+Shift+C  copy the table as text (window)\n"
    "  Ctrl+Shift+V, Shift+Insert  paste text: its rows as entries, or its first\n"
    "            line into the prompt that waits (window; a middle click pastes\n"
    "            the selection)\n"
    "  Ctrl+R    bring back the last session when the window offers it, before\n"
    "            the first key (\"Last session: 12 entries not saved. Ctrl+R\n"
    "            brings it back\")\n"
    "\n"
    "Journal: every key a window session reads goes to\n"
    "$XDG_STATE_HOME/catalogue/YYYYMMDD-HHMMSS-PID.keys (else\n"
    "~/.local/state/catalogue/), a key file for --keys; the ten newest are kept.\n"
    "So X, a closed window or a crash loses nothing: --resume (or Ctrl+R when\n"
    "the window offers it) brings the session back. --no-journal keeps none.\n"
    "S saves data.dat in the current directory; the window says where.\n"
    "\n"
    "On a keyboard layout of another script (Russian), the keys of N, D, Q, Y, F,\n"
    "S and X give their commands while no prompt waits (window).\n"
    "\n"
    "The window's title says \"(not saved)\" while the table differs from what\n"
    "was last saved; then the first close of the window only asks, and a second\n"
    "close leaves without saving.\n"
    "\n"
    "Exit status: 0 done (also after SIGINT, SIGTERM or SIGHUP); 1 the screenshot,\n"
    "the export, the keys or standard output failed; 2 bad usage; 3 the window's\n"
    "display closed or the window was destroyed; 255 no window could be opened.\n";

// Prints `text` on standard output and checks that it got there, as GNU
// tools check their output at exit (a full disk, a closed pipe).
int print(const char* text)
{
    // fputs may only fill the buffer, so the flush is what brings a full disk to light while the
    // status can still be changed.
    if (std::fputs(text, stdout) != EOF && std::fflush(stdout) == 0)
        return status_ok;
    std::fprintf(stderr, "catalogue: cannot write standard output: %s\n", std::strerror(errno));
    return status_output_failed;
}

// It never returns, so callers need no break or cleanup path after it; the ':' case below would
// otherwise run on into default.
[[noreturn]] void usage_error(const std::string& what)
{
    std::fprintf(stderr, "catalogue: %s\nTry 'catalogue --help' for more information.\n",
                 what.c_str());
    std::exit(status_usage);
}

// The file name an option takes: an empty one names nothing.
std::string file_name(const char* option, const char* name)
{
    if (name[0] == '\0')
        usage_error(std::string(option) + " takes a file name, not ''");
    return name;
}

// Standard input, output and error that were closed at start are opened on
// /dev/null, so that none of the program's files takes their number and gets
// what is meant for them (a message into the recording).
void keep_standard_descriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDWR) < 0) {
            // Said where it can be: standard error may be the one closed.
            std::fprintf(stderr, "catalogue: cannot open /dev/null: %s\n", std::strerror(errno));
            std::exit(status_usage);
        }
}

// Outermost: when the front end must end the process at once (its display
// went away), the ending work that needs none is done first, the inner
// wrappers' (the journal's sync) and then `work` (the export, the
// screenshot of the program's own picture).
class EndingAtOnce final : public frontends::WrappedFrontend {
public:
    EndingAtOnce(std::unique_ptr<gfx::Frontend> inner, std::function<void()> work)
        : WrappedFrontend(std::move(inner)), work_(std::move(work))
    {
    }
    void end_at_once() override
    {
        inner().end_at_once();
        work_();
    }

private:
    std::function<void()> work_;
};

}  // namespace

int main(int argc, char** argv)
{
    // A file size limit (ulimit -f) makes a save or a screenshot fail with its
    // message instead of killing the program with the table unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    // A pipe whose reader left (a screenshot into a FIFO, the recording) is
    // then a failed write with its reason, not the program's silent end.
    std::signal(SIGPIPE, SIG_IGN);

    enum { opt_keys = 1, opt_record, opt_screenshot, opt_scale, opt_import, opt_export,
           opt_help = 'h', opt_version };
    enum { opt_resume = 200, opt_no_journal, opt_accessible, opt_no_accessible };
    enum { opt_import_encoding = 210 };
    static const option options[] = {
        {"keys", required_argument, nullptr, opt_keys},
        {"record", required_argument, nullptr, opt_record},
        {"screenshot", required_argument, nullptr, opt_screenshot},
        {"help", no_argument, nullptr, opt_help},
        {"version", no_argument, nullptr, opt_version},
        {"scale", required_argument, nullptr, opt_scale},
        {"resume", optional_argument, nullptr, opt_resume},
        {"no-journal", no_argument, nullptr, opt_no_journal},
        {"accessible", no_argument, nullptr, opt_accessible},
        {"no-accessible", no_argument, nullptr, opt_no_accessible},
        {"import", required_argument, nullptr, opt_import},
        {"import-encoding", required_argument, nullptr, opt_import_encoding},
        {"export", required_argument, nullptr, opt_export},
        {nullptr, 0, nullptr, 0},
    };

    std::string keys_path, record_path, screenshot_path;
    bool headless = false, want_record = false, want_screenshot = false;
    frontends::WindowOptions window_options;
    bool want_resume = false, keep_journal = true;
    std::optional<std::string> resume_file;  // --resume=FILE
    std::string import_path, export_path;
    bool want_import = false, want_export = false;
    std::optional<frontends::Encoding> import_encoding;  // --import-encoding
    opterr = 0;
    for (;;) {
        const int opt = getopt_long(argc, argv, ":h", options, nullptr);
        if (opt == -1)
            break;
        switch (opt) {
        case opt_keys:
            headless = true;
            keys_path = file_name("--keys", optarg);
            break;
        case opt_record:
            want_record = true;
            record_path = file_name("--record", optarg);
            break;
        case opt_screenshot:
            want_screenshot = true;
            screenshot_path = file_name("--screenshot", optarg);
            break;
        case opt_scale: {
            const std::string_view scale = optarg;
            if (scale != "fit" && scale != "integer")
                usage_error(std::string("--scale takes fit or integer, not '") + optarg + "'");
            window_options.whole_multiples = scale == "integer";
            break;
        }
        case opt_resume:
            want_resume = true;
            if (optarg)
                resume_file = file_name("--resume", optarg);
            break;
        case opt_no_journal:
            keep_journal = false;
            break;
        case opt_accessible:
            window_options.accessible = frontends::WindowOptions::Accessible::on;
            break;
        case opt_no_accessible:
            window_options.accessible = frontends::WindowOptions::Accessible::off;
            break;
        case opt_import:
            want_import = true;
            import_path = file_name("--import", optarg);
            break;
        case opt_import_encoding:
            import_encoding = frontends::encoding_named(optarg);
            if (!import_encoding)
                usage_error(std::string("--import-encoding takes utf-8, utf-16le, utf-16be, cp1251, "
                                        "cp1252, koi8-r or cp866, not '") + optarg + "'");
            break;
        case opt_export:
            want_export = true;
            export_path = file_name("--export", optarg);
            break;
        case opt_help:
            return print(usage_text);
        case opt_version:
            return print("catalogue " CATALOGUE_VERSION "\n");
        case ':':
            usage_error(std::string("option '") + argv[optind - 1] + "' needs an argument");
        default:
            usage_error(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    if (optind < argc)
        usage_error(std::string("unexpected argument '") + argv[optind] + "'");
    if (import_encoding && !want_import)
        usage_error("--import-encoding goes with --import");
    if (want_resume && headless)
        usage_error("--resume brings back a window session: it does not go with --keys");
    // Not before: --help and --version into a closed standard output fail.
    keep_standard_descriptors();

    // The keys of the session brought back, found before any window opens.
    std::vector<std::uint8_t> resumed;
    if (want_resume) {
        std::string problem;
        std::vector<std::string> unread;
        const bool found = catalogue::keys_to_resume(resume_file, resumed, problem, unread);
        for (const std::string& line : unread)
            std::fprintf(stderr, "catalogue: %s\n", line.c_str());
        if (!found)
            usage_error(problem);
    }

    // Read before any window opens: a file that cannot be is bad usage.
    frontends::ReadText import_text;
    if (want_import) {
        std::string reason;
        if (!frontends::read_text_file(import_path, import_text, reason, import_encoding))
            usage_error("cannot read " + import_path + ": " + reason);
    }

    std::unique_ptr<gfx::Frontend> frontend;
    const frontends::KeyScript* script = nullptr;
    if (headless) {
        std::string reason;
        files::UniqueFd fd = frontends::KeyScript::open_source(keys_path, reason);
        if (!fd)
            usage_error("cannot read keys from " + keys_path + ": " + reason);
        auto keys = std::make_unique<frontends::KeyScript>(std::move(fd));
        script = keys.get();
        frontend = std::move(keys);
    }

    // The export is written when the work is done: a name it cannot be
    // written to, or that the session's own files have, is said now. What
    // is no file through a folder (a FIFO, /dev/stdout) is held open until
    // then, as it will be written.
    files::NamedFile export_held;
    bool export_is_import = false;
    if (want_export) {
        const char* name = export_path.c_str();
        if (script && files::names_file_at(name, script->fd()))
            usage_error("--export " + export_path + " is the file the keys are read from");
        if (want_record && files::same_file(name, record_path.c_str()))
            usage_error("--export " + export_path + " is the --record file");
        if (want_screenshot && files::same_file(name, screenshot_path.c_str()))
            usage_error("--export " + export_path + " is the --screenshot file");
        if (const files::Outcome checked = files::check_writable(name, export_held); !checked.ok)
            usage_error("cannot write " + export_path + ": " + checked.reason());
        export_is_import = want_import && files::same_file(import_path.c_str(), name);
    }

    // Opened before any window, so that a file that cannot be written is bad
    // usage; it is emptied only once the front end is up, and removed again
    // if it was made for a run that does not start.
    frontends::RecordFile record;
    if (want_record) {
        std::string reason;
        if (!record.open(record_path, reason))
            usage_error("cannot write " + record_path + ": " + reason);
        if (script && record.is_open_at(script->fd())) {
            record.discard();
            usage_error("--record " + record_path + " is the file the keys are read from");
        }
    }

    if (!headless) {
        std::string reason;
        frontend = frontends::open_interactive(window_options, reason);
        if (!frontend) {
            record.discard();
            gfx::print_graphics_not_initialized();
            std::fprintf(stderr, "catalogue: cannot open a window: %s (--keys runs without one)\n",
                         reason.c_str());
            return status_no_window;
        }
    }
    // The imported rows are typed before the first key of the session (after
    // a replay, which wraps this), and journalled and recorded as keys.
    const frontends::TextImport* text_import = nullptr;
    if (want_import || want_export)
        frontend = frontends::with_text_files(std::move(frontend), want_import, std::move(import_text),
                                              import_path, text_import);
    // Key scripts keep no journal: they are one already.
    frontends::Journal* journal = nullptr;
    if (!headless && keep_journal) {
        std::unique_ptr<frontends::Journal> kept = catalogue::with_journal(std::move(frontend), resumed);
        journal = kept.get();
        frontend = std::move(kept);
    }
    frontends::Recording* recorded = nullptr;
    if (want_record) {
        auto recording = std::make_unique<frontends::Recording>(std::move(frontend), std::move(record));
        recording->begin_with(resumed);
        recorded = recording.get();
        frontend = std::move(recording);
    }
    // A window session that brings nothing back and types nothing in first
    // offers the last session, which Ctrl+R then brings back.
    const bool offer = !headless && !want_resume && !want_import;
    // The earlier keys come first, without the window waiting.
    if (!resumed.empty() || offer) {
        auto replay = std::make_unique<frontends::Replay>(std::move(frontend), std::move(resumed));
        frontends::Replay& replaying = *replay;
        frontend = std::move(replay);
        if (offer)
            frontend = std::make_unique<catalogue::LastSessionOffer>(std::move(frontend), replaying,
                                                                     journal, recorded);
    }

    int status = status_ok;
    const auto write_screenshot = [&](const gfx::Surface& screen) {
        std::string reason;
        if (!frontends::write_png(screen, screenshot_path, reason)) {
            std::fprintf(stderr, "catalogue: cannot write %s: %s\n", screenshot_path.c_str(),
                         reason.c_str());
            status = status_screenshot_failed;
        }
    };
    // The table as the program last showed it.
    const auto write_export = [&] {
        std::string reason;
        const std::string table = text_import ? text_import->table_text() : std::string();
        // The file imported is not written over with less than it held.
        const std::string lost = export_is_import && text_import ? text_import->import_losses() : "";
        if (!lost.empty()) {
            std::fprintf(stderr, "catalogue: %s not written: its import %s\n", export_path.c_str(),
                         lost.c_str());
            status = status_export_failed;
        } else if (!frontends::write_text_file(export_path, table, reason)) {
            std::fprintf(stderr, "catalogue: cannot write %s: %s\n", export_path.c_str(),
                         reason.c_str());
            status = status_export_failed;
        }
    };
    frontend = std::make_unique<EndingAtOnce>(std::move(frontend), [&] {
        if (want_export)
            write_export();
        if (want_screenshot)
            write_screenshot(gfx::screen());
    });
    gfx::attach_frontend(frontend.get());
    {
        // The hook holds main's locals: it is set for the program's run alone.
        const gfx::ClosegraphHook screenshot(
            want_screenshot ? std::function<void(const gfx::Surface&)>(write_screenshot) : nullptr);
        catalogue_main();
    }
    // The keys have stopped.
    if (want_export)
        write_export();
    gfx::attach_frontend(nullptr);
    if (script && script->read_failed())
        status = status_keys_unreadable;
    return status;
}
