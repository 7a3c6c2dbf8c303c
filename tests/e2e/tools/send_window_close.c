/* Asks an X window to close exactly as a window manager's close button does: a
 * WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. (xdotool's windowclose
 * destroys the window instead, which no player can do.) Usage: send_window_close ID */
#include <X11/Xlib.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    Display* display = XOpenDisplay(NULL);
    if (display == NULL)
        return 3;
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 4;
}
