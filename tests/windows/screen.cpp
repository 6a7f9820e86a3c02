// qdx_screen FILE UNTIL: runs beside a program in the same console window
// (`start /b`) and keeps FILE holding what the window shows, from the top
// of its screen buffer down to the cursor's line, a line of text a row
// without its trailing blanks. Once the file UNTIL exists it writes FILE a
// last time, ended by a line "--", and ends.
#include <windows.h>

#include <string>

namespace {

std::string shown(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info)) return "";
    std::string text;
    char row[1024];
    const DWORD width = static_cast<DWORD>(info.dwSize.X) < sizeof row
                            ? static_cast<DWORD>(info.dwSize.X)
                            : static_cast<DWORD>(sizeof row);
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD got = 0;
        if (!ReadConsoleOutputCharacterA(console, row, width, COORD{0, y}, &got)) break;
        while (got != 0 && row[got - 1] == ' ') --got;
        text.append(row, got);
        text += '\n';
    }
    return text;
}

void put(const wchar_t* file, const std::string& text) {
    const std::wstring part = std::wstring(file) + L".part";
    const HANDLE h = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD done = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    CloseHandle(h);
    MoveFileExW(part.c_str(), file, MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return 1;
    for (int i = 0; i < 1200 && GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES; ++i) {
        put(argv[1], shown(console));
        Sleep(50);
    }
    put(argv[1], shown(console) + "--\n");
    return 0;
}
