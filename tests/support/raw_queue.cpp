#include "raw_queue.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace raw_queue {

namespace {

std::string quiet(const std::string& command) { return command + " >/dev/null 2>&1"; }

constexpr const char* folder_stem = "qdx-cups-";

// Every process's command line, its arguments joined by NULs.
std::vector<std::string> command_lines() {
    std::vector<std::string> lines;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process that ends while its file is open makes the read fail
        // (ESRCH), which the stream's copy takes as nothing read rather than
        // throwing as a read through an iterator does.
        std::ifstream file(entry.path() / "cmdline", std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        if (!text.str().empty()) lines.push_back(text.str());
    }
    return lines;
}

// Removes what killed runs left in /tmp: a spooler folder whose scheduler
// is gone. Test runs of other trees may be running on this machine, each
// with a folder of its own, so a folder is kept while a cupsd runs from
// its configuration, and while it may still be being set up: one without
// the mark of a finished set-up goes only when it is older than any
// set-up takes (a run killed while setting up, or one from before the mark).
void remove_left_folders() {
    // The folders that may go, first, and only then the schedulers that
    // run: a set-up is marked finished once its scheduler runs, so one seen
    // finished here has its scheduler among those read after (read before,
    // a set-up finished in between looked like one left behind).
    std::vector<std::filesystem::path> candidates;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp", error)) {
        const std::filesystem::path folder = entry.path();
        if (folder.filename().string().rfind(folder_stem, 0) != 0 ||
            !entry.is_directory(error) || entry.is_symlink(error))
            continue;
        struct stat made;
        const bool set_up = access((folder / "ready").c_str(), F_OK) == 0;
        const bool old = stat(folder.c_str(), &made) == 0 && time(nullptr) - made.st_mtime > 600;
        if (set_up || old) candidates.push_back(folder);
    }
    if (candidates.empty()) return;
    const std::vector<std::string> running = command_lines();
    for (const std::filesystem::path& folder : candidates) {
        const std::string configuration = folder.string() + "/root/cupsd.conf";
        bool alive = false;
        for (const std::string& line : running)
            alive = alive || line.find(configuration + '\0') != std::string::npos;
        if (!alive) std::filesystem::remove_all(folder, error);
    }
}

// The tests' own cupsd, started at the first need. A cleaner process of
// its own starts it and waits for the test process to end, however that
// ends (a normal end, a failed test, a signal, SIGKILL too): it sees the
// end as the end of a pipe from the test process, then stops the
// scheduler and removes its folder. The cleaner runs in a session of its
// own, out of reach of a Ctrl-C or a kill of the test's process group; the
// scheduler dies with it. Should both be killed at once, the next start
// removes the folder.
class PrivateSpooler {
public:
    ~PrivateSpooler() {
        if (cleaner_ <= 0) return;
        close(test_alive_);
        waitpid(cleaner_, nullptr, 0);
    }

    bool start() {
        if (cleaner_ > 0) return true;
        if (tried_) return false;
        tried_ = true;
        const char* cupsd = "/usr/sbin/cupsd";
        if (access(cupsd, X_OK) != 0) return false;
        remove_left_folders();
        char dir[] = "/tmp/qdx-cups-XXXXXX";
        if (mkdtemp(dir) == nullptr) return false;
        dir_ = dir;
        // cupsd will not run its jobs as root: as root it runs them as its
        // own user, which must reach these folders.
        std::string user, group_name;
        if (geteuid() == 0) {
            user = getpwnam("lp") != nullptr ? "lp" : "nobody";
            group_name = getgrnam("lp") != nullptr ? "lp" : "nogroup";
        } else {
            const passwd* me = getpwuid(geteuid());
            const struct group* mine = getgrgid(getegid());
            if (me == nullptr || mine == nullptr) return false;
            user = me->pw_name;
            group_name = mine->gr_name;
        }
        chmod(dir, 0755);
        for (const char* sub : {"root", "spool", "cache", "state", "log", "temp"}) {
            const std::string path = dir_ + "/" + sub;
            mkdir(path.c_str(), 0755);
        }
        socket_ = dir_ + "/cups.sock";
        std::ofstream(dir_ + "/root/cups-files.conf")
            << "ServerRoot " << dir_ << "/root\nStateDir " << dir_ << "/state\nCacheDir " << dir_
            << "/cache\nRequestRoot " << dir_ << "/spool\nTempDir " << dir_ << "/temp\n"
            << "AccessLog " << dir_ << "/log/access_log\nErrorLog " << dir_ << "/log/error_log\n"
            << "PageLog " << dir_ << "/log/page_log\nPrintcap " << dir_ << "/printcap\n"
            << "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
            // Nobody authenticates here; the system group only has to differ.
            << "User " << user << "\nGroup " << group_name << "\nSystemGroup root\n"
            << "FileDevice No\n";
        std::ofstream(dir_ + "/root/cupsd.conf")
            << "Listen " << socket_ << "\nBrowsing Off\nWebInterface No\nLogLevel warn\n"
            << "DefaultAuthType None\n"
            << "<Location />\n  Order Allow,Deny\n  Allow all\n</Location>\n"
            << "<Policy default>\n  <Limit All>\n    Order Deny,Allow\n    Allow all\n"
            << "  </Limit>\n</Policy>\n";

        // Everything the cleaner needs is made before it is forked: from
        // then on it makes only system calls.
        const std::string conf = dir_ + "/root/cupsd.conf";
        const std::string files = dir_ + "/root/cups-files.conf";
        const std::string output = dir_ + "/log/cupsd.out";
        const char* const cupsd_argv[] = {cupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(),
                                          nullptr};
        const char* const rm_argv[] = {"rm", "-rf", dir_.c_str(), nullptr};
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            std::filesystem::remove_all(dir_);
            return false;
        }
        cleaner_ = fork();
        if (cleaner_ == 0) clean_up_after_the_test(ends[0], cupsd_argv, output.c_str(), rm_argv);
        close(ends[0]);
        test_alive_ = ends[1];
        if (cleaner_ < 0) {
            close(test_alive_);
            std::filesystem::remove_all(dir_);
            return false;
        }
        setenv("CUPS_SERVER", socket_.c_str(), 1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (std::system(("lpstat -h '" + socket_ +
                             "' -r 2>/dev/null | grep -qx 'scheduler is running'")
                                .c_str()) == 0) {
                // The mark of a finished set-up: without its scheduler from
                // now on, the folder is one left behind.
                std::ofstream(dir_ + "/ready");
                return true;
            }
            // The cleaner ends when the scheduler does.
            if (waitpid(cleaner_, nullptr, WNOHANG) == cleaner_) {
                cleaner_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (cleaner_ > 0) {
            close(test_alive_);
            waitpid(cleaner_, nullptr, 0);
            cleaner_ = -1;
        }
        return false;
    }

    // The scheduler's socket: every lpadmin names it, so that no queue can
    // ever be added to the system's own scheduler.
    const std::string& socket() const { return socket_; }
    const std::string& folder() const { return dir_; }

private:
    // The cleaner: starts cupsd, waits for the test process or the
    // scheduler to end, stops the scheduler and removes the folder.
    [[noreturn]] static void clean_up_after_the_test(int test_alive, const char* const* cupsd_argv,
                                                     const char* output,
                                                     const char* const* rm_argv) {
        setsid();
        signal(SIGINT, SIG_IGN);
        signal(SIGHUP, SIG_IGN);
        // Nothing of the test's own is held open: not its output, which
        // whoever runs the test reads to its end.
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(output, O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != test_alive) close(fd);
        const pid_t cleaner = getpid();
        const pid_t scheduler = fork();
        if (scheduler == 0) {
            // Dies with the cleaner, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != cleaner) _exit(1);
            close(test_alive);
            signal(SIGINT, SIG_DFL);
            signal(SIGHUP, SIG_DFL);
            execv(cupsd_argv[0], const_cast<char* const*>(cupsd_argv));
            _exit(127);
        }
        for (;;) {
            pollfd test{test_alive, POLLIN, 0};
            // Whatever wakes it, only the test's end or the scheduler's
            // ends the wait: the pipe is never written to.
            const int ready = poll(&test, 1, 200);
            if (ready > 0) break;
            if (scheduler < 0 || waitpid(scheduler, nullptr, WNOHANG) == scheduler) break;
        }
        if (scheduler > 0) {
            kill(scheduler, SIGTERM);
            waitpid(scheduler, nullptr, 0);
        }
        execv("/bin/rm", const_cast<char* const*>(rm_argv));
        _exit(127);
    }

    pid_t cleaner_ = -1;
    int test_alive_ = -1;
    bool tried_ = false;
    std::string dir_, socket_;
};

PrivateSpooler spooler;

}  // namespace

bool spooler_running() { return spooler.start(); }

std::string spooler_folder() { return spooler.start() ? spooler.folder() : std::string(); }

std::string system_printing() {
    std::string seen;
    FILE* p = popen("env -u CUPS_SERVER lpstat -v -d -o 2>&1", "r");
    if (p == nullptr) return "popen failed";
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) seen.append(buffer, n);
    pclose(p);
    return seen;
}

RawQueue::RawQueue(const std::string& stem) : name_(stem + "-" + std::to_string(getpid())) {
    if (!spooler_running()) return;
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
    const std::string add = "lpadmin -h '" + spooler.socket() + "' -p " + name_ +
                            " -E -v socket://127.0.0.1:" +
                            std::to_string(ntohs(address.sin_port)) + " -m raw";
    ready_ = std::system(quiet(add).c_str()) == 0;
}

RawQueue::~RawQueue() {
    if (listener_ >= 0) close(listener_);
    if (ready_) std::system(quiet("lpadmin -h '" + spooler.socket() + "' -x " + name_).c_str());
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
