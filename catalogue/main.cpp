// The executable: picks the front end from the command line, runs the
// program, and writes the screenshot when asked.
#include "catalogue/commands.hpp"
#include "frontends/interactive.hpp"
#include "frontends/png_file.hpp"
#include "frontends/recording.hpp"
#include "frontends/script/key_script.hpp"
#include "frontends/text_file.hpp"
#include "graphics/frontend.hpp"
#include "graphics/graphics.hpp"

#include <getopt.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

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
    "                 [--scale=fit|integer] [--import FILE] [--export FILE]\n"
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
    "                     reads it (FILE is created or emptied first); --keys FILE\n"
    "                     replays the session\n"
    "  --screenshot FILE  write the screen as a PNG when the program stops reading keys\n"
    "  --import FILE      type the rows of FILE (TSV, or CSV with ';' or ',') as\n"
    "                     entries before the first key\n"
    "  --export FILE      write the table to FILE as UTF-8 TSV when the program\n"
    "                     stops reading keys\n"
    "  --scale=fit|integer  how the window's picture grows: fit (the default) the\n"
    "                     largest size that fits, drawn sharp; integer whole\n"
    "                     multiples of 640 x 480 only\n"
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
    "\n"
    "On a keyboard layout of another script (Russian), the keys of N, D, Q, Y, F,\n"
    "S and X give their commands while no prompt waits (window).\n"
    "\n"
    "Exit status: 0 done; 1 the screenshot, the export, the keys or standard\n"
    "output failed; 2 bad usage; 3 the window's display closed; 255 no window\n"
    "could be opened.\n";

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

}  // namespace

int main(int argc, char** argv)
{
    // A file size limit (ulimit -f) makes a save or a screenshot fail with its
    // message instead of killing the program with the table unsaved.
    std::signal(SIGXFSZ, SIG_IGN);

    // Codes for the long options start at 1, well below ':' (58) and '?' (63), which getopt_long
    // returns itself. opt_version follows 'h' (104) and so is 105.
    enum { opt_keys = 1, opt_record, opt_screenshot, opt_scale, opt_import, opt_export,
           opt_help = 'h', opt_version };
    // With a null flag pointer getopt_long returns the last column as the option's code. The row
    // of zeros ends the table and must stay last.
    static const option options[] = {
        {"keys", required_argument, nullptr, opt_keys},
        {"record", required_argument, nullptr, opt_record},
        {"screenshot", required_argument, nullptr, opt_screenshot},
        {"help", no_argument, nullptr, opt_help},
        {"version", no_argument, nullptr, opt_version},
        {"scale", required_argument, nullptr, opt_scale},
        {"import", required_argument, nullptr, opt_import},
        {"export", required_argument, nullptr, opt_export},
        {nullptr, 0, nullptr, 0},
    };

    std::string keys_path, record_path, screenshot_path;
    // Flags apart from the paths, so that an option given with an empty argument still counts as
    // given.
    bool headless = false, want_record = false, want_screenshot = false;
    frontends::WindowOptions window_options;
    std::string import_path, export_path;
    bool want_import = false, want_export = false;
    // getopt prints nothing itself; the messages come from usage_error. The leading ':' in the
    // option string below makes a missing argument return ':' rather than '?', which lets the two
    // mistakes be told apart.
    opterr = 0;
    for (;;) {
        const int opt = getopt_long(argc, argv, ":h", options, nullptr);
        if (opt == -1)
            break;
        switch (opt) {
        case opt_keys:
            headless = true;
            // A repeated option overwrites the earlier value: with --keys a --keys b, only b is
            // opened.
            keys_path = optarg;
            break;
        case opt_record:
            want_record = true;
            record_path = optarg;
            break;
        case opt_screenshot:
            want_screenshot = true;
            screenshot_path = optarg;
            break;
        case opt_scale: {
            const std::string_view scale = optarg;
            if (scale != "fit" && scale != "integer")
                usage_error(std::string("--scale takes fit or integer, not '") + optarg + "'");
            // Read only when a window is opened; with --keys the value is checked but has no
            // effect.
            window_options.whole_multiples = scale == "integer";
            break;
        }
        case opt_import:
            want_import = true;
            import_path = optarg;
            break;
        case opt_export:
            want_export = true;
            export_path = optarg;
            break;
        case opt_help:
            // Leaves at once, before any file is opened or created; options further along the line
            // are not looked at.
            return print(usage_text);
        case opt_version:
            // CATALOGUE_VERSION has to be a string literal, since it is joined to its neighbours
            // at compile time.
            return print("catalogue " CATALOGUE_VERSION "\n");
        case ':':
            usage_error(std::string("option '") + argv[optind - 1] + "' needs an argument");
        default:
            usage_error(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    if (optind < argc)
        usage_error(std::string("unexpected argument '") + argv[optind] + "'");

    // Read before any window opens: a file that cannot be is bad usage.
    std::string import_text;
    // Comes before the record file is created, so an unreadable import leaves an existing record
    // file as it was.
    if (want_import) {
        std::string reason;
        if (!frontends::read_text_file(import_path, import_text, reason))
            usage_error("cannot read " + import_path + ": " + reason);
    }

    // Created before any window opens: a file that cannot be is bad usage.
    int record_fd = -1;
    if (want_record) {
        std::string reason;
        record_fd = frontends::Recording::open_file(record_path, reason);
        if (record_fd < 0)
            usage_error("cannot write " + record_path + ": " + reason);
        // A pipe whose reader left is then a failed write, not the program's end.
        std::signal(SIGPIPE, SIG_IGN);
    }

    std::unique_ptr<gfx::Frontend> frontend;
    // A borrowed pointer into the front end, kept because the owning pointer is about to move into
    // the wrappers; it stays null when a window is used.
    const frontends::KeyScript* script = nullptr;
    if (headless) {
        std::string reason;
        const int fd = frontends::KeyScript::open_source(keys_path, reason);
        if (fd < 0)
            usage_error("cannot read keys from " + keys_path + ": " + reason);
        auto keys = std::make_unique<frontends::KeyScript>(fd);
        script = keys.get();
        frontend = std::move(keys);
    } else {
        std::string reason;
        frontend = frontends::open_interactive(window_options, reason);
        if (!frontend) {
            gfx::print_graphics_not_initialized();
            std::fprintf(stderr, "catalogue: cannot open a window: %s (--keys runs without one)\n",
                         reason.c_str());
            return status_no_window;
        }
    }
    // The imported rows are typed before the first key (and recorded as keys).
    const frontends::TextImport* text_import = nullptr;
    // Export needs this layer even without an import, since the table's text is taken from it
    // after the run.
    if (want_import || want_export)
        frontend = frontends::with_text_files(std::move(frontend), want_import, std::move(import_text),
                                              import_path, text_import);
    // Wrapped last, so that it sits outside the import layer and sees the typed rows as well as
    // the user's keys.
    if (record_fd >= 0)
        frontend = std::make_unique<frontends::Recording>(std::move(frontend), record_fd, record_path);
    gfx::attach_frontend(frontend.get());

    int status = status_ok;
    // Set before catalogue_main, whose closegraph call runs it. The lambda holds references to
    // status and screenshot_path, which outlive that call.
    if (want_screenshot)
        gfx::on_closegraph([&](const gfx::Surface& screen) {
            std::string reason;
            if (!frontends::write_png(screen, screenshot_path, reason)) {
                std::fprintf(stderr, "catalogue: cannot write %s: %s\n", screenshot_path.c_str(),
                             reason.c_str());
                status = status_screenshot_failed;
            }
        });

    catalogue_main();
    // The keys have stopped: the table as the program last showed it.
    if (want_export) {
        std::string reason;
        // Without an import layer the export is an empty file.
        const std::string table = text_import ? text_import->table_text() : std::string();
        if (!frontends::write_text_file(export_path, table, reason)) {
            std::fprintf(stderr, "catalogue: cannot write %s: %s\n", export_path.c_str(),
                         reason.c_str());
            status = status_export_failed;
        }
    }
    // Detached before the front end is destroyed on return, so the graphics side keeps no dangling
    // pointer.
    gfx::attach_frontend(nullptr);
    // A read error ends the session just as the end of the keys does, so it has to be asked for
    // here. No later success resets status to 0.
    if (script && script->read_failed())
        status = status_keys_unreadable;
    return status;
}
