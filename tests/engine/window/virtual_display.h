#pragma once
// A display for the drawing tests: the one the session has (DISPLAY), else an Xvfb server
// started for this test program (it picks a free display number itself) and stopped when the
// program ends. Mesa's software renderer draws under it.
#include <SDL.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace stash::testing {

class VirtualDisplay {
  public:
    // Whether a display is there now (started if need be).
    static bool Ensure() {
        static VirtualDisplay display;
        if (display.ready_ && !display.video_) {
            // Held to the end of the program: the window system's and the driver's libraries stay
            // loaded, so what they keep is still theirs when the leak checker looks.
            display.video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        }
        return display.ready_;
    }

    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  private:
    VirtualDisplay() {
        const char* current = std::getenv("DISPLAY");
        if (current && *current) {
            ready_ = true;
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) return;
        server_ = fork();
        if (server_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives a test program that crashed
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            std::freopen("/dev/null", "w", stderr);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);  // no Xvfb here
        }
        close(fds[1]);
        if (server_ < 0) {
            close(fds[0]);
            return;
        }
        // Xvfb writes the display number once it accepts clients; nothing means it did not start.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            waitpid(server_, nullptr, 0);
            server_ = -1;
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        ready_ = true;
    }

    ~VirtualDisplay() {
        if (server_ <= 0) return;
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }

    pid_t server_ = -1;
    bool ready_ = false;
    bool video_ = false;
};

}  // namespace stash::testing
