/*
 * Gives tests a print queue whose output they can read: a private CUPS scheduler runs the queue,
 * and its device is a TCP listener on the loopback address. Creating a RawQueue starts the
 * scheduler if needed, opens the listener on a free port and then has lpadmin add a raw queue
 * pointing at that port; receive accepts the connection a job makes. One scheduler, held in
 * spooler, serves the whole process, and its socket goes into CUPS_SERVER for the commands started
 * later. system_printing drops that variable so as to see the system's own scheduler instead.
 */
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
#include <fstream>
#include <thread>

namespace raw_queue {

namespace {

std::string quiet(const std::string& command) { return command + " >/dev/null 2>&1"; }

// The tests' own cupsd, started at the first need and stopped when the
// test process ends; it is killed with the process when that dies.
class PrivateSpooler {
public:
    // The scheduler is waited for before its folder goes, since its socket, spool and logs are in
    // there.
    ~PrivateSpooler() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty()) std::system(quiet("rm -rf '" + dir_ + "'").c_str());
    }

    bool start() {
        if (pid_ > 0) return true;
        if (tried_) return false;
        // Set before the first check, so a failed start is not tried again and later callers get
        // false at once instead of another wait of up to 20 seconds.
        tried_ = true;
        const char* cupsd = "/usr/sbin/cupsd";
        if (access(cupsd, X_OK) != 0) return false;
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
        // mkdtemp makes the folder with mode 0700, which would shut out the other user that jobs
        // run as.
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
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Ends with the test process, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // If the parent died before prctl took effect, no signal will come; the changed parent
            // pid shows it.
            if (getppid() != parent) _exit(1);
            setsid();
            const std::string conf = dir_ + "/root/cupsd.conf";
            const std::string files = dir_ + "/root/cups-files.conf";
            const int in = open("/dev/null", O_RDONLY);
            const int out = open((dir_ + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT, 0644);
            dup2(in, 0);
            dup2(out, 1);
            dup2(out, 2);
            // The -f keeps cupsd in the foreground, so pid_ stays its own pid and kill and waitpid
            // reach it.
            execl(cupsd, cupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(),
                  static_cast<char*>(nullptr));
            // _exit runs no destructors: the child's copy of spooler has dir_ set and would delete
            // the folder the parent is using.
            _exit(127);
        }
        if (pid_ < 0) return false;
        setenv("CUPS_SERVER", socket_.c_str(), 1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (std::system(("lpstat -h '" + socket_ +
                             "' -r 2>/dev/null | grep -qx 'scheduler is running'")
                                .c_str()) == 0)
                return true;
            // A cupsd that has already ended will never answer, so the rest of the 20 seconds is
            // not waited out.
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        // Now the destructor signals nothing, and a later start goes past its first test and
        // returns false through tried_.
        pid_ = -1;
        return false;
    }

    // The scheduler's socket: every lpadmin names it, so that no queue can
    // ever be added to the system's own scheduler.
    const std::string& socket() const { return socket_; }

private:
    pid_t pid_ = -1;
    bool tried_ = false;
    std::string dir_, socket_;
};

PrivateSpooler spooler;

}  // namespace

bool spooler_running() { return spooler.start(); }

std::string system_printing() {
    std::string seen;
    // Error text is kept as well, so two calls can be compared even where no system scheduler
    // answers.
    FILE* p = popen("env -u CUPS_SERVER lpstat -v -d -o 2>&1", "r");
    if (p == nullptr) return "popen failed";
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) seen.append(buffer, n);
    pclose(p);
    return seen;
}

// An early return leaves ready_ false, which the caller has to check before using the queue.
RawQueue::RawQueue(const std::string& stem) : name_(stem + "-" + std::to_string(getpid())) {
    if (!spooler_running()) return;
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 from the zeroed address lets the kernel choose a free port; getsockname writes the
    // chosen one back for the lpadmin command below.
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

// Waits up to a minute for the connection, then reads until the sender closes it or stays silent
// for 30 seconds; what came before the silence is still returned.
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
