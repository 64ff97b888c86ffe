// The browser build's executable: the page is its one front end, and a page
// has no command line, so none of the options (nor their words) come into
// the WebAssembly. The page keeps its own journal and brings its sessions
// back itself.
#include "catalogue/commands.hpp"
#include "frontends/interactive.hpp"
#include "seam/frontend.hpp"

#include <memory>
#include <string>

int main()
{
    std::string reason;
    const std::unique_ptr<gfx::Frontend> page = frontends::open_interactive({}, reason);
    gfx::attach_frontend(page.get());
    catalogue_main();
    gfx::attach_frontend(nullptr);
    return 0;
}
