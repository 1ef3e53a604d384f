#include "pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace qel {

namespace {

// The name of the file being written: hidden, beside the destination, so that the
// rename stays within one file system.
fs::path beside(const fs::path &target, int attempt) {
    // Built by appending: GCC 12 warns falsely of overlapping copies at -O3 otherwise.
    std::string name = ".";
    name += target.filename().string();
    name += ".part-";
    name += std::to_string(getpid());
    name += '-';
    name += std::to_string(attempt);
    return target.parent_path() / name;
}

// The symbolic links a name may pass through before it is taken for a loop.
constexpr int most_links = 40;

bool is_link(const fs::path &path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Every link is followed, one that leads to no file yet too: the report is made where the
// link points, and the link stays.
fs::path followed(const fs::path &destination) {
    if (destination.empty()) throw std::runtime_error("an empty name names no file");
    std::error_code error;
    fs::path path = fs::absolute(destination, error);
    for (int links = 0; !error; ++links) {
        path = fs::weakly_canonical(path, error);
        if (error || !is_link(path)) break;
        if (links == most_links) {
            error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
            break;
        }
        fs::path to = fs::read_symlink(path, error);
        path = path.parent_path() / to;  // a link to an absolute name replaces the whole
    }
    if (error) throw std::runtime_error("cannot write " + destination.string() + ": " + error.message());
    return path;
}

}  // namespace

PendingFile::PendingFile(fs::path destination) : destination_(std::move(destination)) {
    target_ = followed(destination_);
    struct stat status;
    if (stat(target_.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        throw std::runtime_error("cannot write " + destination_.string() + ": not a regular file");
    for (int attempt = 0; fd_ < 0; ++attempt) {
        beside_ = beside(target_, attempt);
        fd_ = open(beside_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
            int reason = errno;
            throw std::runtime_error("cannot write " + destination_.string() + ": " + std::strerror(reason));
        }
    }
}

PendingFile::~PendingFile() {
    if (fd_ < 0) return;
    close(fd_);
    unlink(beside_.c_str());
}

void PendingFile::fail(int error) {
    close(fd_);
    fd_ = -1;
    unlink(beside_.c_str());
    throw std::runtime_error("cannot write " + destination_.string() + ": " + std::strerror(error));
}

void PendingFile::commit(std::string_view bytes) {
    if (fd_ < 0) throw std::logic_error("PendingFile::commit called twice");
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t written = write(fd_, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) fail(written < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(written);
    }
    if (fsync(fd_) != 0 && errno != EINVAL) fail(errno);
    int closed = close(fd_);
    fd_ = -1;
    if (closed != 0 || std::rename(beside_.c_str(), target_.c_str()) != 0) {
        int reason = errno;
        unlink(beside_.c_str());
        throw std::runtime_error("cannot write " + destination_.string() + ": " + std::strerror(reason));
    }
}

}  // namespace qel
