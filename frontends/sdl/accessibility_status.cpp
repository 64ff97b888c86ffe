/*
 * Learns over D-Bus whether accessibility is enabled on the desktop, and follows later changes.
 * ask connects to the session bus, subscribes to changes and then asks for the present value;
 * on_now takes in the signals that have arrived since and returns the latest value. Both keep the
 * answer in enabled_. stop closes the connection but leaves that value, so on_now repeats it once
 * the bus is gone.
 */
#include "frontends/sdl/accessibility_status.hpp"

#include <dbus/dbus.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>

namespace frontends {
namespace {

constexpr char bus_name[] = "org.a11y.Bus";
constexpr char bus_path[] = "/org/a11y/bus";
constexpr char status_interface[] = "org.a11y.Status";
constexpr char properties_interface[] = "org.freedesktop.DBus.Properties";
constexpr char enabled_property[] = "IsEnabled";
// Bounds how long ask can block its caller while waiting for the reply.
constexpr int question_timeout_ms = 1000;

// A variant holding a boolean, read at `variant`; false when it holds none.
bool read_boolean(DBusMessageIter* variant, bool& value)
{
    if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_VARIANT)
        return false;
    DBusMessageIter inner;
    dbus_message_iter_recurse(variant, &inner);
    if (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_BOOLEAN)
        return false;
    // libdbus writes a dbus_bool_t, which is wider than a bool, so value cannot be passed to it
    // directly.
    dbus_bool_t got = FALSE;
    dbus_message_iter_get_basic(&inner, &got);
    value = got != FALSE;
    return true;
}

// PropertiesChanged(s interface, a{sv} changed, as invalidated): IsEnabled's
// new value, when it is among them.
bool read_change(DBusMessage* message, bool& value)
{
    // The connection also receives signals nobody subscribed to, such as the bus's own
    // NameAcquired, so the match rule alone does not settle what a message is.
    if (!dbus_message_is_signal(message, properties_interface, "PropertiesChanged"))
        return false;
    DBusMessageIter args;
    // Types are checked before reading, because libdbus stores whatever type the argument has into
    // the pointer it is given.
    if (!dbus_message_iter_init(message, &args) ||
        dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
        return false;
    const char* interface = nullptr;
    dbus_message_iter_get_basic(&args, &interface);
    if (std::strcmp(interface, status_interface) != 0 || !dbus_message_iter_next(&args) ||
        dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY)
        return false;
    DBusMessageIter entries;
    dbus_message_iter_recurse(&args, &entries);
    // Past the last entry the type is no longer DICT_ENTRY, which ends the loop; an empty array
    // ends it at once. A name listed only as invalidated carries no value, so false is returned
    // and the caller keeps the old one.
    for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&entries)) {
        DBusMessageIter entry;
        dbus_message_iter_recurse(&entries, &entry);
        const char* name = nullptr;
        dbus_message_iter_get_basic(&entry, &name);
        if (std::strcmp(name, enabled_property) == 0 && dbus_message_iter_next(&entry))
            return read_boolean(&entry, value);
    }
    return false;
}

}  // namespace

AccessibilityStatus::~AccessibilityStatus() { stop(); }

bool AccessibilityStatus::ask()
{
    stop();
    // Only a bus that runs: libdbus would otherwise launch one for X11.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address)
        return false;
    DBusError error;
    dbus_error_init(&error);
    // A private connection belongs to this object alone, which is what lets stop close it; libdbus
    // does not allow a shared one to be closed by its user.
    bus_ = dbus_connection_open_private(address, &error);
    if (!bus_ || !dbus_bus_register(bus_, &error)) {
        dbus_error_free(&error);
        stop();
        return false;
    }
    // Subscribed before the question is sent, so that no change falls unseen between the reply and
    // the subscription. A signal that arrives during the wait stays queued for on_now.
    dbus_bus_add_match(bus_,
                       "type='signal',interface='org.freedesktop.DBus.Properties',"
                       "member='PropertiesChanged',path='/org/a11y/bus',arg0='org.a11y.Status'",
                       &error);
    // Freeing also resets the error, so it can be handed to the next call; libdbus wants it unset.
    // A failed subscription does not stop the question.
    dbus_error_free(&error);

    DBusMessage* question =
        dbus_message_new_method_call(bus_name, bus_path, properties_interface, "Get");
    if (!question)
        return false;
    const char* interface = status_interface;
    const char* property = enabled_property;
    dbus_message_append_args(question, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                             DBUS_TYPE_INVALID);
    // No accessibility bus is started just to hear that none runs.
    dbus_message_set_auto_start(question, FALSE);
    DBusMessage* answer =
        dbus_connection_send_with_reply_and_block(bus_, question, question_timeout_ms, &error);
    dbus_message_unref(question);
    dbus_error_free(&error);
    enabled_ = false;
    // No answer means an error reply or a timeout, and then the value stays false.
    if (answer) {
        DBusMessageIter args;
        if (dbus_message_iter_init(answer, &args))
            read_boolean(&args, enabled_);
        dbus_message_unref(answer);
    }
    return enabled_;
}

bool AccessibilityStatus::on_now()
{
    if (!bus_)
        return enabled_;
    // Asked at every event the window gets: one look at the socket, and
    // libdbus only when the bus sent something.
    int fd = -1;
    if (dbus_connection_get_unix_fd(bus_, &fd) && fd >= 0) {
        pollfd ready{fd, POLLIN, 0};
        // A quiet socket is not enough: a signal read in while ask waited may already sit in
        // libdbus's own queue, and only the dispatch status shows it.
        if (poll(&ready, 1, 0) == 0 && dbus_connection_get_dispatch_status(bus_) ==
                                           DBUS_DISPATCH_COMPLETE)
            return enabled_;
    }
    // The timeout of 0 moves waiting bytes without blocking.
    if (!dbus_connection_read_write(bus_, 0)) {  // the bus went away
        stop();
        return enabled_;
    }
    // Each popped message is owned here and must be released. Signals come in order, so on then
    // off leaves enabled_ false.
    while (DBusMessage* message = dbus_connection_pop_message(bus_)) {
        bool value = false;
        if (read_change(message, value))
            enabled_ = value;
        dbus_message_unref(message);
    }
    return enabled_;
}

void AccessibilityStatus::stop()
{
    if (!bus_)
        return;
    // A private connection must be closed before its last reference goes. Clearing the pointer
    // afterwards makes a second stop, as from the destructor, do nothing.
    dbus_connection_close(bus_);
    dbus_connection_unref(bus_);
    bus_ = nullptr;
}

}  // namespace frontends
