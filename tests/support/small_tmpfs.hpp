// A file system that fills up: a tmpfs of a few pages, mounted for one
// test on a folder of its own under /tmp, and unmounted and removed however
// the test ends. Mounting needs root.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace small_tmpfs {

class Mounted {
public:
    explicit Mounted(const std::string& size) {
        if (geteuid() != 0) {
            why_not_ = "mounting a tmpfs needs root";
            return;
        }
        char name[] = "/tmp/qdx-tmpfs-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            why_not_ = "no folder for the tmpfs";
            return;
        }
        dir_ = name;
        if (std::system(("mount -t tmpfs -o size=" + size + " qdx-test " + dir_).c_str()) != 0) {
            rmdir(dir_.c_str());
            dir_.clear();
            why_not_ = "no tmpfs could be mounted here";
        }
    }
    // A program's last handles on it may close a moment after the program
    // has ended (wine's server closes the files of a process that exited
    // when it next gets to it): busy, it is unmounted again, for up to ten
    // seconds.
    ~Mounted() {
        if (dir_.empty()) return;
        const std::string quiet = "umount " + dir_ + " 2>/dev/null";
        int tries = 0;
        while (std::system(quiet.c_str()) != 0 && ++tries < 50) usleep(200 * 1000);
        if (tries == 50) EXPECT_EQ(std::system(("umount " + dir_).c_str()), 0);
        rmdir(dir_.c_str());
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;

    // Empty when it could not be mounted; then why_not() says why.
    const std::string& dir() const { return dir_; }
    const std::string& why_not() const { return why_not_; }

private:
    std::string dir_, why_not_;
};

}  // namespace small_tmpfs
