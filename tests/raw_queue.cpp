#include "raw_queue.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace raw_queue {

bool spooler_running() {
    // lpstat -r exits 0 even when no scheduler runs: its words tell.
    return std::system("lpstat -r 2>/dev/null | grep -qx 'scheduler is running'") == 0;
}

RawQueue::RawQueue(const std::string& stem) : name_(stem + "-" + std::to_string(getpid())) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        listen(listener_, 1) != 0)
        return;
    const std::string add = "lpadmin -p " + name_ + " -E -v socket://127.0.0.1:" +
                            std::to_string(ntohs(address.sin_port)) + " -m raw 2>/dev/null";
    ready_ = std::system(add.c_str()) == 0;
}

RawQueue::~RawQueue() {
    if (listener_ >= 0) close(listener_);
    if (ready_) std::system(("lpadmin -x " + name_).c_str());
}

std::string RawQueue::receive() {
    std::string received;
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 60000) != 1) return received;
    int printer = accept(listener_, nullptr, nullptr);
    pollfd data{printer, POLLIN, 0};
    char buffer[65536];
    while (poll(&data, 1, 30000) == 1) {
        ssize_t n = read(printer, buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, static_cast<size_t>(n));
    }
    close(printer);
    return received;
}

}  // namespace raw_queue
