// A TCP listener on 127.0.0.1 that answers no connect: its accept queue is filled first, so the
// kernel drops the SYNs of further connects and they stay unanswered until their time-out. Works on a
// machine without a network: only the loopback interface is used.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace vorna::test {

class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 0) != 0)
            return;
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Connects that the queue still takes complete at once; the first that does not shows it full.
        for (int i = 0; i < 16 && !silent_; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            pollfd p{c, POLLOUT, 0};
            if (::poll(&p, 1, 300) == 0) {
                silent_ = true;
                ::close(c);
            } else {
                filling_.push_back(c);
            }
        }
    }
    ~SilentListener() {
        for (int c : filling_) ::close(c);
        if (fd_ >= 0) ::close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return port_; }
    // Whether a connect to it now goes unanswered.
    bool silent() const { return silent_; }

private:
    int fd_ = -1;
    int port_ = 0;
    bool silent_ = false;
    std::vector<int> filling_;
};

}  // namespace vorna::test
