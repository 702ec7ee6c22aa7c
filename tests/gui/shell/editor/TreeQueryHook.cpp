/*
 * Defines the two XCB tree query functions in the test program itself and passes each call on to
 * the next definition that dlsym finds. Arming stores a window and an action; the first request
 * for that window then records its sequence number, and the reply carrying the same number takes
 * the action out and runs it. All of this state sits in one Hook, read and written under its
 * mutex.
 */
#include "tests/gui/shell/editor/TreeQueryHook.h"

#include <xcb/xcb.h>

#include <dlfcn.h>
#include <mutex>
#include <optional>

namespace
{
struct Hook
{
    std::mutex lock;
    unsigned long window = 0;
    std::function<void()> action;
    std::optional<unsigned int> sequence; // the armed window's query, once made
};

Hook& hook()
{
    static Hook instance;
    return instance;
}

template <typename Function>
Function real (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

namespace kzvtest
{
void onNextTreeQueryAnswer (unsigned long window, std::function<void()> action)
{
    auto& h = hook();
    const std::lock_guard<std::mutex> guard (h.lock);
    h.window = window;
    h.action = std::move (action);
    h.sequence.reset();
}
} // namespace kzvtest

extern "C" xcb_query_tree_cookie_t xcb_query_tree (xcb_connection_t* connection, xcb_window_t window)
{
    static const auto request = real<xcb_query_tree_cookie_t (*) (xcb_connection_t*, xcb_window_t)> ("xcb_query_tree");
    const auto cookie = request (connection, window);
    auto& h = hook();
    const std::lock_guard<std::mutex> guard (h.lock);

    if (h.action != nullptr && window == h.window && ! h.sequence)
        h.sequence = cookie.sequence;

    return cookie;
}

extern "C" xcb_query_tree_reply_t* xcb_query_tree_reply (xcb_connection_t* connection, xcb_query_tree_cookie_t cookie,
                                                         xcb_generic_error_t** error)
{
    static const auto answer =
        real<xcb_query_tree_reply_t* (*) (xcb_connection_t*, xcb_query_tree_cookie_t, xcb_generic_error_t**)> (
            "xcb_query_tree_reply");
    auto* reply = answer (connection, cookie, error);
    std::function<void()> action;

    {
        auto& h = hook();
        const std::lock_guard<std::mutex> guard (h.lock);

        if (h.sequence == cookie.sequence)
        {
            // The action is moved out under the lock but run after the lock is released, because
            // std::mutex is not recursive: an action that arms the hook again or makes its own
            // tree query would otherwise block on itself.
            action = std::move (h.action);
            h.action = nullptr;
            h.sequence.reset();
        }
    }

    if (action != nullptr)
        action();

    return reply;
}
