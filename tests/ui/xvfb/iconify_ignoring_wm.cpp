// A window manager for the real-window checks that, like some tiling desktops, ignores every
// request to iconify: it maps and focuses what asks to be mapped, grants moves and resizes, puts
// WM_STATE Normal on its windows, and leaves them so. It prints "ready" once it manages the
// screen and "ignored iconify" for each request it turned down.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace {

bool otherManager = false;

int onError(Display *, XErrorEvent *error)
{
    if (error->error_code == BadAccess)
        otherManager = true;
    return 0; // a window that went away meanwhile is no concern
}

} // namespace

int main()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    XSetErrorHandler(onError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (otherManager) {
        std::fprintf(stderr, "another window manager runs\n");
        return 1;
    }
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const Atom changeState = XInternAtom(display, "WM_CHANGE_STATE", False);
    std::printf("ready\n");
    std::fflush(stdout);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case MapRequest: {
            const Window window = event.xmaprequest.window;
            const long state[] = {NormalState, 0};
            XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(state), 2);
            XMapWindow(display, window);
            XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
            break;
        }
        case ConfigureRequest: {
            const XConfigureRequestEvent &request = event.xconfigurerequest;
            XWindowChanges changes{};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            changes.border_width = request.border_width;
            changes.sibling = request.above;
            changes.stack_mode = request.detail;
            XConfigureWindow(display, request.window, unsigned(request.value_mask), &changes);
            break;
        }
        case ClientMessage:
            if (event.xclient.message_type == changeState &&
                event.xclient.data.l[0] == IconicState) {
                std::printf("ignored iconify\n");
                std::fflush(stdout);
            }
            break;
        default:
            break;
        }
        XFlush(display);
    }
}
