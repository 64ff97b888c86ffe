// Whether the desktop's accessibility is on: org.a11y.Status's IsEnabled on
// the session bus, asked once and then watched, so that a screen reader
// started after the window is heard of. Through libdbus, which SDL loads
// anyway; nothing here blocks but the first question.
#pragma once

struct DBusConnection;

namespace frontends {

class AccessibilityStatus {
public:
    AccessibilityStatus() = default;
    ~AccessibilityStatus();
    AccessibilityStatus(const AccessibilityStatus&) = delete;
    AccessibilityStatus& operator=(const AccessibilityStatus&) = delete;

    // Asks the session bus, and from now on listens for the property's
    // changes. Off without a session bus, or with no accessibility bus
    // running (none is started for the question).
    bool ask();
    // Whether it is on now: reads what the bus sent since, without waiting.
    bool on_now();
    // Stops listening.
    void stop();

private:
    DBusConnection* bus_ = nullptr;
    bool enabled_ = false;
};

}  // namespace frontends
