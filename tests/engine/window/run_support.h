/*
 * Runs a shell command through a pipe, gathers its text and turns its wait status into an exit
 * code.
 */
#pragma once
// Runs the stashdash executable and collects what it prints.
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

namespace stash::testing {

struct RunResult {
    int exitCode = -1;
    std::string output;
};

inline RunResult RunCommand(const std::string& command) {
    RunResult result;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe) return result;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe.get())) result.output += buffer;
    // release() gives up ownership first, so the deleter cannot close the stream a second time;
    // pclose is what returns the status.
    const int status = pclose(pipe.release());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace stash::testing
