// A private X server for tests that drive the real program in a real window:
// Xvfb on a display it picks itself, the program started against it, pointer
// and keyboard input through the X test extension, and the screen read back.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/geometry.h"

struct _XDisplay;

namespace kelvarium::testing {

// The pixels of the whole X screen at one moment.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row

    Color at(int x, int y) const;
    // Writes the picture as a PNG; false when it cannot.
    bool save_png(const std::filesystem::path& file) const;
};

class XSession {
  public:
    // Starts Xvfb with a screen of `size`; throws std::runtime_error when it
    // cannot be started or reached.
    explicit XSession(Size size);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& display_name() const { return display_name_; }
    Screenshot screenshot() const;

    void move_to(Point at);
    void press(Point at, int button = 1);
    void release(Point at, int button = 1);
    void click(Point at, int button = 1);
    // Presses and releases the key of an X keysym (XK_Escape, ...).
    void key(unsigned long keysym);

  private:
    void stop();

    pid_t server_ = -1;
    std::string display_name_;
    _XDisplay* display_ = nullptr;
};

// The program running against an X server, its output kept in files.
class ProgramProcess {
  public:
    ProgramProcess(const std::filesystem::path& binary, const std::string& display,
                   const std::filesystem::path& config_home,
                   const std::filesystem::path& output_dir);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool running();
    // Waits for the program to end; its exit status, or -1 when it had to be
    // killed after `timeout`. A death by signal gives 128 + the signal.
    int wait(std::chrono::milliseconds timeout);
    std::string output() const;
    std::string errors() const;

  private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::filesystem::path out_;
    std::filesystem::path err_;
};

}  // namespace kelvarium::testing
