// The module's view: a thread of its own runs GLib's main context, where ATK
// and its bridge to the accessibility bus live; the window's thread only
// copies the texts that changed into a block made at start, under a lock,
// and wakes the one GSource that brings them into the tree.
//
// The context is GLib's default one, which nothing else in the process
// runs (there is no GTK): atk-bridge attaches its D-Bus connection there.
#include "frontends/sdl/accessible/accessible_module.hpp"
#include "frontends/sdl/accessible/atk_tree.hpp"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <glib.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace frontends::accessible {
namespace {

AtkObject* the_root = nullptr;  // what ATK's get_root answers

AtkObject* get_root() { return the_root; }
const gchar* get_toolkit_name() { return "catalogue"; }
const gchar* get_toolkit_version() { return CATALOGUE_VERSION; }

constexpr guint announce_again_ms = 500;

gboolean announce_again(gpointer tree)
{
    static_cast<Tree*>(tree)->announce_focus();
    return G_SOURCE_REMOVE;
}

class AtkView;

struct WakeSource {
    GSource source;
    AtkView* view;
};

class AtkView final : public View {
public:
    explicit AtkView(const Texts& texts) : pending_(texts) {}
    ~AtkView() override;
    AtkView(const AtkView&) = delete;
    AtkView& operator=(const AtkView&) = delete;

    bool open(std::string& reason);
    void update(const Texts& texts, unsigned parts) override;

    bool woken() const { return woken_.load(std::memory_order_acquire); }
    void bring_in();

private:
    void run();

    std::mutex mutex_;
    Texts pending_;                       // the window's thread writes, under mutex_
    unsigned pending_parts_ = all_parts;  // under mutex_
    std::atomic<bool> woken_{true};
    Texts current_;                       // the GLib thread's copy
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GSource* source_ = nullptr;
    std::unique_ptr<Tree> tree_;          // made, used and ended on the GLib thread
    std::thread thread_;

    // The start's outcome, which open() waits for.
    std::condition_variable started_;
    bool start_done_ = false;
    std::string start_failure_;
};

gboolean wake_prepare(GSource* source, gint* timeout_ms)
{
    *timeout_ms = -1;
    return reinterpret_cast<WakeSource*>(source)->view->woken();
}

gboolean wake_check(GSource* source) { return reinterpret_cast<WakeSource*>(source)->view->woken(); }

gboolean wake_dispatch(GSource* source, GSourceFunc, gpointer)
{
    reinterpret_cast<WakeSource*>(source)->view->bring_in();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs wake_funcs = {wake_prepare, wake_check, wake_dispatch, nullptr, nullptr, nullptr};

bool AtkView::open(std::string& reason)
{
    context_ = g_main_context_default();
    loop_ = g_main_loop_new(context_, FALSE);
    source_ = g_source_new(&wake_funcs, sizeof(WakeSource));
    reinterpret_cast<WakeSource*>(source_)->view = this;
    g_source_attach(source_, context_);
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mutex_);
    started_.wait(lock, [this] { return start_done_; });
    if (start_failure_.empty())
        return true;
    reason = start_failure_;
    return false;
}

void AtkView::run()
{
    AtkUtilClass* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = get_root;
    util->get_toolkit_name = get_toolkit_name;
    util->get_toolkit_version = get_toolkit_version;
    tree_ = std::make_unique<Tree>();
    the_root = tree_->root();
    const bool bridged = atk_bridge_adaptor_init(nullptr, nullptr) == 0;
    {
        const std::lock_guard lock(mutex_);
        if (!bridged)
            start_failure_ = "cannot reach the desktop's accessibility bus";
        start_done_ = true;
    }
    started_.notify_one();
    if (bridged) {
        // The bridge makes the application known to the registry in the
        // background; a screen reader's library drops what the application
        // says before that (Orca, running already, never hears of the
        // window's focus). Said again once the registry has long answered;
        // a screen reader that heard it the first time ignores it.
        g_timeout_add(announce_again_ms, announce_again, tree_.get());
        g_main_loop_run(loop_);
        atk_bridge_adaptor_cleanup();
    }
    the_root = nullptr;
    tree_.reset();
    g_type_class_unref(util);
}

AtkView::~AtkView()
{
    if (loop_)
        g_main_loop_quit(loop_);
    if (thread_.joinable())
        thread_.join();
    if (source_) {
        g_source_destroy(source_);
        g_source_unref(source_);
    }
    if (loop_)
        g_main_loop_unref(loop_);
}

void AtkView::update(const Texts& texts, unsigned parts)
{
    {
        const std::lock_guard lock(mutex_);
        pending_.copy_parts(texts, parts);
        pending_parts_ |= parts;
        woken_.store(true, std::memory_order_release);
    }
    g_main_context_wakeup(context_);
}

// On the GLib thread: what the window gave since the last time.
void AtkView::bring_in()
{
    unsigned parts = 0;
    {
        const std::lock_guard lock(mutex_);
        parts = pending_parts_;
        current_.copy_parts(pending_, parts);
        pending_parts_ = 0;
        woken_.store(false, std::memory_order_release);
    }
    if (tree_)
        tree_->apply(current_, parts);
}

}  // namespace
}  // namespace frontends::accessible

extern "C" __attribute__((visibility("default"))) frontends::accessible::View*
catalogue_open_accessible(const char* version, const frontends::accessible::Texts* texts,
                          std::string* reason)
{
    // A module from another build may not lay out the texts alike.
    if (std::strcmp(version, CATALOGUE_VERSION) != 0) {
        *reason = std::string("the accessibility module is version ") + CATALOGUE_VERSION +
                  ", not " + version;
        return nullptr;
    }
    auto view = std::make_unique<frontends::accessible::AtkView>(*texts);
    if (!view->open(*reason))
        return nullptr;
    return view.release();
}
