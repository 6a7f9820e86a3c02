// qdx_launch [--started MARK] [--read-only|--append] FORM PROGRAM [ARGUMENT...]: runs PROGRAM
// with this process's standard handles and with FORM, a file created anew,
// as its C runtime's file descriptor 4, handed over the way cmd.exe hands
// over `4>FORM`: in the start-up information's reserved block (a count,
// then a flag byte and a handle for each descriptor). With --read-only,
// FORM is opened for reading only, so that every write to it fails; with
// --append, it is kept and its handle moved to its end, as for `4>>FORM`.
// With --started, MARK is made before anything else: a run that has no
// MARK is one wine never started. It holds what this process was given as
// its standard input, output and error: a letter each, d a disk file, c a
// character device, p a pipe, u a handle of no known kind, - none.
// Ends with PROGRAM's exit code; 120 and up are its own failures, 122 a
// program that could not be started (said on standard error).
#include <windows.h>

#include <cstring>

namespace {

constexpr unsigned char descriptor_open = 0x01;
constexpr unsigned char descriptor_pipe = 0x08;
constexpr unsigned char descriptor_device = 0x40;

HANDLE inheritable(HANDLE handle) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return INVALID_HANDLE_VALUE;
    return copy;
}

unsigned char flags_for(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return 0;
    switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR: return descriptor_open | descriptor_device;
    case FILE_TYPE_PIPE: return descriptor_open | descriptor_pipe;
    default: return descriptor_open;
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 2 && wcscmp(argv[1], L"--started") == 0) {
        HANDLE mark = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (mark == INVALID_HANDLE_VALUE) return 126;
        char kinds[3];
        const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        for (int i = 0; i < 3; ++i) {
            const HANDLE handle = GetStdHandle(which[i]);
            if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
                kinds[i] = '-';
                continue;
            }
            switch (GetFileType(handle)) {
            case FILE_TYPE_DISK: kinds[i] = 'd'; break;
            case FILE_TYPE_CHAR: kinds[i] = 'c'; break;
            case FILE_TYPE_PIPE: kinds[i] = 'p'; break;
            default: kinds[i] = 'u'; break;
            }
        }
        DWORD written = 0;
        WriteFile(mark, kinds, sizeof kinds, &written, nullptr);
        CloseHandle(mark);
        argc -= 2;
        argv += 2;
    }
    const bool read_only = argc > 1 && wcscmp(argv[1], L"--read-only") == 0;
    const bool append = argc > 1 && wcscmp(argv[1], L"--append") == 0;
    if (read_only || append) {
        --argc;
        ++argv;
    }
    if (argc < 3) return 120;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE form = CreateFileW(argv[1], read_only ? GENERIC_READ : GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              read_only || append ? OPEN_ALWAYS : CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (form == INVALID_HANDLE_VALUE) return 121;
    if (append && SetFilePointer(form, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER)
        return 125;

    constexpr int count = 5;
    HANDLE handles[count] = {inheritable(GetStdHandle(STD_INPUT_HANDLE)),
                             inheritable(GetStdHandle(STD_OUTPUT_HANDLE)),
                             inheritable(GetStdHandle(STD_ERROR_HANDLE)), INVALID_HANDLE_VALUE,
                             form};
    unsigned char block[sizeof(int) + count * (1 + sizeof(HANDLE))];
    const int n = count;
    std::memcpy(block, &n, sizeof n);
    for (int i = 0; i < count; ++i) {
        block[sizeof(int) + i] = flags_for(handles[i]);
        std::memcpy(block + sizeof(int) + count + i * sizeof(HANDLE), &handles[i],
                    sizeof(HANDLE));
    }

    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = handles[0];
    start.hStdOutput = handles[1];
    start.hStdError = handles[2];
    start.cbReserved2 = sizeof block;
    start.lpReserved2 = block;

    // Each argument in quotes; the tests' arguments hold none.
    wchar_t command[32768] = L"";
    size_t room = sizeof command / sizeof command[0];
    for (int i = 2; i < argc; ++i) {
        if (wcslen(command) + wcslen(argv[i]) + 4 > room) return 124;
        if (i > 2) wcscat(command, L" ");
        wcscat(command, L"\"");
        wcscat(command, argv[i]);
        wcscat(command, L"\"");
    }
    // Wine now and then fails to start a process (seen under load, the
    // child never having run): such a start is tried again, since nothing of
    // the run has happened yet; one that fails every time says why.
    PROCESS_INFORMATION child{};
    bool started = false;
    DWORD error = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        started = CreateProcessW(argv[2], command, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &start, &child);
        if (!started) {
            error = GetLastError();
            Sleep(200);
        }
    }
    if (!started) {
        char said[80];
        DWORD written = 0;
        const int length = wsprintfA(said, "qdx_launch: cannot start the program: error %lu\r\n",
                                     static_cast<unsigned long>(error));
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), said, static_cast<DWORD>(length), &written,
                  nullptr);
        return 122;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 123;
    GetExitCodeProcess(child.hProcess, &code);
    return static_cast<int>(code);
}
