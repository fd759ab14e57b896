// Kills a process that saves in a loop at random moments; whatever it reported as saved must be in
// the file the next Open reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "tests/support/world_fixture.h"

extern char** environ;

namespace engine {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Zero is accepted and runs no rounds. Text such as "50x" stops strtol at the x and throws, and a
// number too big for a long comes back as LONG_MAX, which the upper limit rejects.
int KillRounds() {
    const char* text = std::getenv("STASH_PREFS_KILLS");
    if (text == nullptr || *text == '\0') return 50;
    char* end = nullptr;
    const long rounds = std::strtol(text, &end, 10);
    if (*end != '\0' || rounds < 0 || rounds > 100000)
        throw std::invalid_argument(std::string("STASH_PREFS_KILLS is not a count: ") + text);
    return static_cast<int>(rounds);
}

[[noreturn]] void ThrowErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

class Pipe {
  public:
    Pipe() {
        // The child must hold the write end only as its stdout. Both descriptors close on exec,
        // while the copy made by dup2 stays open.
        if (::pipe2(fds_, O_CLOEXEC) != 0) ThrowErrno("pipe2");
    }
    ~Pipe() {
        CloseWriteEnd();
        ::close(fds_[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int ReadEnd() const { return fds_[0]; }
    int WriteEnd() const { return fds_[1]; }
    void CloseWriteEnd() {
        // The exchange leaves -1 behind, so the destructor does not close the same number again
        // after an early call.
        if (fds_[1] >= 0) ::close(std::exchange(fds_[1], -1));
    }

  private:
    int fds_[2] = {-1, -1};
};

// Appends what is available; false at end of file.
bool ReadSome(int fd, std::string& out) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is not an end of file, so the read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowErrno("read");
        out.append(buffer, static_cast<size_t>(n));
        return n > 0;
    }
}

struct WriterRun {
    std::vector<long> reported;  // indices the writer said were saved, in order
    int status = 0;              // as from waitpid
};

// Starts the writer at `firstIndex`, lets it run for `lifetime` after its first reported save,
// kills it and returns the indices it reported. The process is always reaped before the pipe is
// drained.
WriterRun RunWriterAndKill(const fs::path& file, long firstIndex, std::chrono::milliseconds lifetime) {
    Pipe output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output.WriteEnd(), STDOUT_FILENO);
    std::string program = PREFS_WRITER_PATH;
    std::string path = file.string();
    std::string first = std::to_string(firstIndex);
    char* argv[] = {program.data(), path.data(), first.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno, so ThrowErrno would not fit
    // here.
    if (spawned != 0) throw std::system_error(spawned, std::generic_category(), "posix_spawn " + program);
    // While this process holds a write end, the pipe never reaches end of file, and the draining
    // loop after the kill would block forever.
    output.CloseWriteEnd();

    std::string text;
    bool open = true;
    // The kill's random moment counts from the writer's first save, so that a busy machine that
    // is slow to start the writer still kills it in the middle of its writes.
    const Clock::time_point startLimit = Clock::now() + std::chrono::seconds(10);
    while (open && text.find('\n') == std::string::npos && Clock::now() < startLimit) {
        pollfd ready{output.ReadEnd(), POLLIN, 0};
        // The short timeout lets the loop check startLimit again even if the writer prints
        // nothing.
        const int events = ::poll(&ready, 1, 100);
        if (events < 0 && errno != EINTR) ThrowErrno("poll");
        if (events > 0) open = ReadSome(output.ReadEnd(), text);
    }
    const Clock::time_point deadline = Clock::now() + lifetime;
    for (Clock::time_point now = Clock::now(); open && now < deadline; now = Clock::now()) {
        // Rounding up keeps a remainder such as 0.4 ms from becoming a timeout of 0, which would
        // make the loop spin until the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        pollfd ready{output.ReadEnd(), POLLIN, 0};
        const int events = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (events < 0 && errno != EINTR) ThrowErrno("poll");
        if (events > 0) open = ReadSome(output.ReadEnd(), text);
    }
    ::kill(pid, SIGKILL);
    WriterRun run;
    // If the writer had already ended by itself, the kill changes nothing and the status still
    // tells how it ended; the test checks that.
    while (::waitpid(pid, &run.status, 0) < 0)
        if (errno != EINTR) ThrowErrno("waitpid");
    // Lines written just before the kill are still in the pipe.
    while (open) open = ReadSome(output.ReadEnd(), text);

    size_t start = 0;
    // Only text closed by a newline is parsed, so "7\n8\n" gives 7 and 8, and a tail without a
    // newline is ignored.
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        run.reported.push_back(std::stol(text.substr(start, end - start)));
        start = end + 1;
    }
    return run;
}

TEST(PlayerPrefsDurabilityTest, EverySavedKeySurvivesAKill) {
    PlayerPrefs::Close();
    const int rounds = KillRounds();
    stash::testing::TempDir folder;
    const fs::path file = folder.path() / "prefs.json";
    // The fixed seed repeats the same sequence of lifetimes on each run with the same standard
    // library.
    std::mt19937 random(0x5d1ce);
    std::uniform_int_distribution<int> lifetimeMs(3, 50);

    long saved = 0;  // the writer reported every index below this as saved
    for (int round = 0; round < rounds; ++round) {
        const int lifetime = lifetimeMs(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(lifetime) + " ms");
        const WriterRun run = RunWriterAndKill(file, saved, std::chrono::milliseconds(lifetime));
        ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
            << "the writer ended on its own, status " << run.status;
        // Indices must follow on without a gap: after 0, 1 and 2, `saved` is 3 and the next writer
        // starts at 3. A key saved but not yet reported at the kill is simply set again to the
        // same value.
        for (long index : run.reported) ASSERT_EQ(index, saved++);

        LogCapture log;
        PlayerPrefs::Open(file);
        ASSERT_EQ(log.Count(LogLevel::Error), 0u) << log.Messages(LogLevel::Error)[0];
        for (long i = 0; i < saved; ++i) {
            const std::string index = std::to_string(i);
            ASSERT_EQ(PlayerPrefs::GetInt("k" + index, -1), i);
            // The writer adds a string only for every third index.
            if (i % 3 == 0) {
                ASSERT_EQ(PlayerPrefs::GetString("s" + index), "v" + index);
            }
        }
        // The next writer works on the same file, so this process lets go of it first.
        PlayerPrefs::Close();
    }
    if (rounds > 0) {
        EXPECT_GT(saved, 0) << "the writer never got to save: the test proved nothing";
    }
    // A file set aside in any round would still be in the folder now.
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace engine
