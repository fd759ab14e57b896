/*
 * Replaces and reads whole files with POSIX calls, turning failures into exceptions. A write goes
 * to a temporary neighbour that is renamed over the target once its data is on disk, so a reader
 * finds the old contents or the new, not a mixture.
 */
#include "engine/core/files.h"


#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/input_limits.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Close can report a failed deferred write, so the writer checks it.
    int Close() { return ::close(std::exchange(fd_, -1)); }

  private:
    int fd_;
};

// Removes a half-written temporary file unless the rename took it.
struct TemporaryFile {
    fs::path path;
    bool keep = false;
    ~TemporaryFile() {
        if (!keep) ::unlink(path.c_str());
    }
};

std::string Describe(const fs::path& path) {
    return "'" + path.string() + "'";
}

}  // namespace

// Appends to the file name, as in "save.json.tmp", which keeps both in one folder; a rename cannot
// cross file systems.
fs::path TemporaryPath(const fs::path& file) {
    return fs::path(file).concat(".tmp");
}

// Until the rename, a failure leaves the old file as it was. An exception from the folder flush
// comes after it, when the new contents are already in place.
void WriteAtomically(const fs::path& file, std::string_view contents) {
    const fs::path temporaryPath = TemporaryPath(file);
    ::unlink(temporaryPath.c_str());  // left behind by a process killed mid-write
    FileDescriptor out(::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!out.IsOpen()) ThrowErrno("cannot create " + Describe(temporaryPath));
    // Set up after the open has succeeded, so a failed open does not delete a file this call did
    // not create.
    TemporaryFile temporary{temporaryPath};

    size_t written = 0;
    // A write may take fewer bytes than asked, so the rest is offered again. Empty contents skip
    // the loop and leave an empty file.
    while (written < contents.size()) {
        const ssize_t n = ::write(out.Get(), contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("cannot write " + Describe(temporaryPath));
        }
        written += static_cast<size_t>(n);
    }
    // Must precede the rename, or a power cut could leave the new name pointing at data that was
    // not stored.
    if (::fsync(out.Get()) != 0) ThrowErrno("cannot flush " + Describe(temporaryPath));
    if (out.Close() != 0) ThrowErrno("cannot close " + Describe(temporaryPath));
    if (::rename(temporaryPath.c_str(), file.c_str()) != 0)
        ThrowErrno("cannot rename " + Describe(temporaryPath) + " over " + Describe(file));
    temporary.keep = true;

    // Without this the rename itself may not survive a power cut.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.IsOpen()) ThrowErrno("cannot open folder " + Describe(folder));
    if (::fsync(directory.Get()) != 0) ThrowErrno("cannot flush folder " + Describe(folder));
}

// Nothing is returned just for a missing file; an empty one gives an empty string, and other open
// errors throw.
std::optional<std::string> ReadIfPresent(const fs::path& file) {
    FileDescriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.IsOpen()) {
        if (errno == ENOENT) return std::nullopt;
        ThrowErrno("cannot open " + Describe(file));
    }
    std::string contents;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("cannot read " + Describe(file));
        }
        if (n == 0) return contents;
        contents.append(buffer, static_cast<size_t>(n));
        // Tested after each chunk, so memory use passes the limit by at most one buffer. A file of
        // exactly the limit is accepted.
        if (contents.size() > InputLimits::Current().maxFileBytes)
            throw std::runtime_error(Describe(file) + " is larger than the " +
                                     std::to_string(InputLimits::Current().maxFileBytes) +
                                     " bytes a file may have");
    }
}

}  // namespace engine
