// The interactive front end of the desktop build: the SDL window, which lives
// in a module loaded only when a window opens. A run on a key script thus
// loads none of SDL's libraries and the window system's behind them.
//
// The module lies where the build tree and an installation both put it:
// CATALOGUE_MODULE_FROM_BINDIR, relative to the directory of the executable.
#include "frontends/interactive.hpp"
#include "frontends/interactive_module.hpp"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <string>

namespace frontends {
namespace {

// The directory of the running executable, "" when it cannot be told.
std::string executable_directory()
{
    std::string path;
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) {
        path.assign(buffer, static_cast<std::size_t>(length));
    } else if (const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN))) {
        // Without /proc: the name the program was started by.
        if (realpath(name, buffer))
            path = buffer;
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::unique_ptr<gfx::Frontend> open_interactive(const WindowOptions& options, std::string& reason)
{
    const std::string directory = executable_directory();
    if (directory.empty()) {
        reason = "cannot tell where the executable lies, to find its window module";
        return nullptr;
    }
    const std::string path =
        directory + "/" CATALOGUE_MODULE_FROM_BINDIR "/" + window_module_file;
    // Every symbol bound now: a module that does not fit fails here, with
    // the reason, rather than in the middle of the first frame. The module is
    // never unloaded: the window's code runs until the program ends.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        reason = std::string("cannot load the window module: ") + dlerror();
        return nullptr;
    }
    auto* open = reinterpret_cast<decltype(&catalogue_open_window)>(dlsym(module, window_module_entry));
    if (!open) {
        reason = std::string("the window module has no entry point: ") + dlerror();
        return nullptr;
    }
    std::unique_ptr<gfx::Frontend> window(open(CATALOGUE_VERSION, &options, &reason));
    return window;
}

}  // namespace frontends
