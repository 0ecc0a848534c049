// Owns the X clipboard with a text and answers each request for it only after a delay, as a
// slow program (or one sending a large text, or a loaded machine) does:
//
//   slow_clipboard_owner TEXT DELAY SECONDS
//
// A TEXT of "@PATH" stands for the contents of the file at PATH (a text too long for a command
// line).
// Prints "owner" once it holds the clipboard, then answers for at most SECONDS (or until
// another program takes the clipboard). The list of targets is answered at once; the text
// DELAY seconds after it was asked for. Exit status 0, 1 when the clipboard could not be
// taken, 2 for misuse.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Atoms {
  Atom clipboard, targets, utf8, text_plain_utf8, text_plain;
};

void answer(Display* display, const XSelectionRequestEvent& request, const Atoms& atoms,
            const std::string& text, double delay) {
  Atom property = request.property != None ? request.property : request.target;
  if (request.target == atoms.targets) {
    const Atom offered[] = {atoms.targets, atoms.utf8, atoms.text_plain_utf8, atoms.text_plain,
                            XA_STRING};
    XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), std::size(offered));
  } else if (request.target == atoms.utf8 || request.target == atoms.text_plain_utf8 ||
             request.target == atoms.text_plain || request.target == XA_STRING) {
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
  } else {
    property = None;
  }
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = property;
  reply.xselection.time = request.time;
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fmt::print(stderr, "usage: slow_clipboard_owner TEXT DELAY SECONDS\n");
    return 2;
  }
  std::string text = argv[1];
  if (text.starts_with('@')) {
    std::ifstream file(text.substr(1), std::ios::binary);
    if (!file) {
      fmt::print(stderr, "slow_clipboard_owner: cannot read {}\n", text.substr(1));
      return 2;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    text = std::move(contents).str();
  }
  const double delay = std::atof(argv[2]);
  const auto deadline = Clock::now() + std::chrono::duration<double>(std::atof(argv[3]));
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    fmt::print(stderr, "slow_clipboard_owner: cannot open the display\n");
    return 1;
  }
  // A requestor that gave up and went away while the answer was delayed is not an error here.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const Atoms atoms{XInternAtom(display, "CLIPBOARD", False),
                    XInternAtom(display, "TARGETS", False),
                    XInternAtom(display, "UTF8_STRING", False),
                    XInternAtom(display, "text/plain;charset=utf-8", False),
                    XInternAtom(display, "text/plain", False)};
  const Window owner =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, atoms.clipboard, owner, CurrentTime);
  if (XGetSelectionOwner(display, atoms.clipboard) != owner) {
    fmt::print(stderr, "slow_clipboard_owner: cannot take the clipboard\n");
    return 1;
  }
  fmt::print("owner\n");
  std::fflush(stdout);
  while (Clock::now() < deadline) {
    if (XPending(display) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    XEvent ev;
    XNextEvent(display, &ev);
    if (ev.type == SelectionClear) break;
    if (ev.type == SelectionRequest) answer(display, ev.xselectionrequest, atoms, text, delay);
  }
  XCloseDisplay(display);
  return 0;
}
