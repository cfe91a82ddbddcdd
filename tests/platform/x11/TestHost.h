#pragma once
// A small host of our own: a top-level X window on its own connection, as
// a plug-in host gives one to an editor, and ways to poke at what the
// presenter made (send events, read pixels, count windows).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "platform/x11/OpenDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vn::x11::test {

class TestHost {
public:
    TestHost(const std::string& display, int width, int height)
    {
        d = OpenDisplay(display);
        if (!d) return;
        window = XCreateSimpleWindow(d, DefaultRootWindow(d), 40, 30, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, 0, WhitePixel(d, DefaultScreen(d)));
        XSelectInput(d, window, StructureNotifyMask);
        XMapWindow(d, window);
        // Wait until it shows.
        XEvent e;
        do {
            XWindowEvent(d, window, StructureNotifyMask, &e);
        } while (e.type != MapNotify);
    }
    ~TestHost()
    {
        if (!d) return;
        XDestroyWindow(d, window);
        XCloseDisplay(d);
    }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    bool Ok() const { return d && window; }
    // The host's window as effEditOpen's pointer argument.
    void* ParentArgument() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }

    std::vector<::Window> Children(::Window of) const
    {
        XSync(d, False);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<::Window> out;
        if (XQueryTree(d, of, &root, &parent, &children, &count)) {
            out.assign(children, children + count);
            if (children) XFree(children);
        }
        return out;
    }
    // The screen's top-level windows that are mapped and override-redirect.
    std::vector<::Window> ShownPopups() const
    {
        std::vector<::Window> out;
        for (::Window w : Children(DefaultRootWindow(d))) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, w, &a) && a.override_redirect && a.map_state == IsViewable) out.push_back(w);
        }
        return out;
    }

    // The window's pixels as 0x00RRGGBB words, top row first.
    std::vector<std::uint32_t> Read(::Window w, int width, int height) const
    {
        XSync(d, False);
        std::vector<std::uint32_t> out;
        XImage* image =
            XGetImage(d, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image) return out;
        out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0x00FFFFFF);
        XDestroyImage(image);
        return out;
    }

    // The window's pixels as an opaque image, for comparing with a golden one.
    vn::image::Image ReadImage(::Window w, int width, int height) const
    {
        vn::image::Image image;
        image.width = width;
        image.height = height;
        for (std::uint32_t word : Read(w, width, height)) image.pixels.push_back(0xFF000000u | word);
        return image;
    }

    void Button(::Window w, bool press, unsigned button, int x, int y, unsigned state = 0) const
    {
        XEvent e{};
        e.xbutton.type = press ? ButtonPress : ButtonRelease;
        e.xbutton.display = d;
        e.xbutton.window = w;
        e.xbutton.root = DefaultRootWindow(d);
        e.xbutton.time = CurrentTime;
        e.xbutton.x = x;
        e.xbutton.y = y;
        Screen(w, x, y, e.xbutton.x_root, e.xbutton.y_root);
        e.xbutton.state = state;
        e.xbutton.button = button;
        e.xbutton.same_screen = True;
        XSendEvent(d, w, False, press ? ButtonPressMask : ButtonReleaseMask, &e);
        XFlush(d);
    }
    void Click(::Window w, int x, int y, unsigned button = Button1) const
    {
        Button(w, true, button, x, y);
        Button(w, false, button, x, y);
    }
    void Motion(::Window w, int x, int y) const
    {
        XEvent e{};
        e.xmotion.type = MotionNotify;
        e.xmotion.display = d;
        e.xmotion.window = w;
        e.xmotion.root = DefaultRootWindow(d);
        e.xmotion.x = x;
        e.xmotion.y = y;
        Screen(w, x, y, e.xmotion.x_root, e.xmotion.y_root);
        e.xmotion.same_screen = True;
        XSendEvent(d, w, False, PointerMotionMask, &e);
        XFlush(d);
    }
    // A left-button drag from (x, y) by dy pixels (a multiple of 4), moving
    // 4 pixels at a time; returns once the server has the events.
    void DragVertically(::Window w, int x, int y, int dy) const
    {
        constexpr int kStep = 4;
        Button(w, true, Button1, x, y);
        for (int moved = kStep; moved <= std::abs(dy); moved += kStep) Motion(w, x, y + (dy < 0 ? -moved : moved));
        Button(w, false, Button1, x, y + dy);
        XSync(d, False);
    }
    void Key(::Window w, bool press, KeySym keysym, unsigned state = 0, Time time = CurrentTime) const
    {
        XEvent e{};
        e.xkey.type = press ? KeyPress : KeyRelease;
        e.xkey.display = d;
        e.xkey.window = w;
        e.xkey.root = DefaultRootWindow(d);
        e.xkey.time = time;
        e.xkey.state = state;
        e.xkey.keycode = XKeysymToKeycode(d, keysym);
        e.xkey.same_screen = True;
        XSendEvent(d, w, False, press ? KeyPressMask : KeyReleaseMask, &e);
        XFlush(d);
    }
    // A press and a release, each at a time of its own (a release and a
    // press at one time are a repeating key).
    void Tap(::Window w, KeySym keysym, unsigned state = 0)
    {
        Key(w, true, keysym, state, ++time_);
        Key(w, false, keysym, state, ++time_);
    }
    void Close(::Window w) const
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        XSendEvent(d, w, False, NoEventMask, &e);
        XFlush(d);
    }

    Display* d = nullptr;
    ::Window window = 0;

private:
    Time time_ = 1;
    void Screen(::Window w, int x, int y, int& sx, int& sy) const
    {
        ::Window child = 0;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &sx, &sy, &child);
    }
};

}  // namespace vn::x11::test
