#pragma once

#ifndef _WIN32
#include <unistd.h>
#endif

// Owns one POSIX file descriptor and closes it when it goes.
namespace raze::platform_utils {

#ifndef _WIN32
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }

private:
    int fd_;
};
#endif

}  // namespace raze::platform_utils
