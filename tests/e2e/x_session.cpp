/*
 * Runs a private Xvfb server and drives it through Xlib. The XSession constructor forks Xvfb,
 * learns its display number through a pipe, then connects and checks for XTEST. stop(), which the
 * destructor also runs, disconnects before ending and reaping the server. The input methods send
 * XTEST events, each followed by XSync and a pause, and screenshot() copies the root window into
 * 0x00RRGGBB words. ProgramProcess forks the program with its environment aimed at a display and
 * its output kept in files, and polls for its end with waitpid.
 */
#include "e2e/x_session.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/files.h"

// Xlib's macros (None, Bool, Status, ...) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace kelvarium::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Waits for a child to end; true when it did within `timeout` (its status in `status`).
bool reap(pid_t pid, std::chrono::milliseconds timeout, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Polls with WNOHANG every 10 ms, so the wait ends at `timeout` however the child behaves;
        // ECHILD means there is nothing left to wait for, which also counts as ended.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace

Color Screenshot::at(int x, int y) const {
    // The caller keeps x and y inside the shot: (3, 2) in a 1024-wide shot is word 2051, and the
    // word 0x00FF8000 gives red 255, green 128, blue 0.
    const std::uint32_t p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    return Color{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

bool Screenshot::save_png(const fs::path& file) const {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // SDL takes a non-const pixel pointer and this method is const, so the surface wraps a copy
    // that outlives it; RGB888 reads each word as 0x00RRGGBB, with rows width * 4 bytes apart.
    std::vector<std::uint32_t> copy = pixels;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(copy.data(), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGB888);
    if (!surface)
        return false;
    const bool saved = IMG_SavePNG(surface, file.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

XSession::XSession(Size size) {
    int ready[2];
    if (pipe(ready) != 0)
        throw std::runtime_error("cannot make a pipe for Xvfb");
    server_ = fork();
    if (server_ == 0) {
        // Xvfb writes the display number it chose to the descriptor, then serves.
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        const std::string screen =
            std::to_string(size.width) + "x" + std::to_string(size.height) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-br",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes its write end so that the read below sees end of file, instead of
    // blocking, when Xvfb dies or exec fails before writing.
    close(ready[1]);
    std::string number;
    char c;
    // Xvfb writing 99 and a newline gives the display name :99.
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty()) {
        int status = 0;
        // Reaps the failed child so that no zombie is left, and clears server_ so that nothing
        // later signals that pid.
        reap(server_, 2s, status);
        server_ = -1;
        throw std::runtime_error("Xvfb did not start (is the package xvfb installed?)");
    }
    display_name_ = ":" + number;
    display_ = XOpenDisplay(display_name_.c_str());
    int event_base, error_base, major, minor;
    if (!display_ || !XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
        // A throwing constructor runs no destructor, so stop() has to end the server here.
        stop();
        throw std::runtime_error("cannot use the display " + display_name_ +
                                 " with the XTEST extension");
    }
}

XSession::~XSession() {
    stop();
}

void XSession::stop() {
    // The connection is closed before the server goes. SIGTERM gets 5 s, then SIGKILL and a
    // blocking wait follow. A second call does nothing, since both fields are reset.
    if (display_)
        XCloseDisplay(display_);
    display_ = nullptr;
    if (server_ > 0) {
        kill(server_, SIGTERM);
        int status = 0;
        if (!reap(server_, 5s, status)) {
            kill(server_, SIGKILL);
            waitpid(server_, &status, 0);
        }
        server_ = -1;
    }
}

Screenshot XSession::screenshot() const {
    const Window root = DefaultRootWindow(display_);
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, root, &attributes);
    const auto destroy = [](XImage* image) { XDestroyImage(image); };
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(display_, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                  AllPlanes, ZPixmap),
        destroy);
    Screenshot shot;
    // A failed XGetImage gives an empty shot, 0 by 0.
    if (!image)
        return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.resize(std::size_t(shot.width) * std::size_t(shot.height));
    for (int y = 0; y < shot.height; ++y) {
        // Masking to the low 24 bits keeps the 0x00RRGGBB layout that at() and save_png() read.
        for (int x = 0; x < shot.width; ++x)
            shot.pixels[std::size_t(y) * std::size_t(shot.width) + std::size_t(x)] =
                std::uint32_t(XGetPixel(image.get(), x, y)) & 0xFFFFFFu;
    }
    return shot;
}

void XSession::move_to(Point at) {
    XTestFakeMotionEvent(display_, -1, at.x, at.y, CurrentTime);
    // XSync only waits until the server has handled the event; the pause leaves the program time
    // to react before the next one.
    XSync(display_, False);
    std::this_thread::sleep_for(30ms);
}

void XSession::press(Point at, int button) {
    move_to(at);
    XTestFakeButtonEvent(display_, unsigned(button), True, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(60ms);
}

void XSession::release(Point at, int button) {
    move_to(at);
    XTestFakeButtonEvent(display_, unsigned(button), False, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(60ms);
}

void XSession::click(Point at, int button) {
    press(at, button);
    release(at, button);
}

void XSession::key(unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(40ms);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(40ms);
}

ProgramProcess::ProgramProcess(const fs::path& binary, const std::string& display,
                               const fs::path& config_home, const fs::path& output_dir)
    : out_(output_dir / "program.out"), err_(output_dir / "program.err") {
    // The folder exists before the fork, so the child can create its two files in it.
    fs::create_directories(output_dir);
    pid_ = fork();
    if (pid_ == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
        const int o = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        // Starts the program with no arguments; a failed exec ends with 127, which running()
        // reports as that exit status.
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

ProgramProcess::~ProgramProcess() {
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
}

bool ProgramProcess::running() {
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // An exit with 3 gives 3, and death by SIGKILL, signal 9, gives 137. pid_ then becomes -1,
        // so later calls return false and status_ keeps the value.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = -1;
        return false;
    }
    return true;
}

int ProgramProcess::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        // On timeout the child is killed and reaped, -1 is returned, and status_ is left as it
        // was.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return status_;
}

std::string ProgramProcess::output() const {
    return read_text_file(out_);
}

std::string ProgramProcess::errors() const {
    return read_text_file(err_);
}

}  // namespace kelvarium::testing
