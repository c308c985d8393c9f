// What a taskbar sees of a program, and what it does to it, for the real-window checks under
// Wine: `taskbar_probe list NAME` prints a line for each top-level window of the processes whose
// executable is NAME; `taskbar_probe minimize|restore|close NAME` sends that command to the one
// window of theirs that has a button, as the taskbar does; `taskbar_probe start SHOW PATH` starts
// PATH with the show command SHOW, as a shortcut does. Exits non-zero on a failure.
// `taskbar_probe serve NAME` takes these commands a line at a time on stdin.
//
// A line: the handle, visible (0/1), the owner's handle (0 for none), WS_EX_APPWINDOW (0/1),
// WS_EX_TOOLWINDOW (0/1), minimized (0/1), the window's rectangle (left top right bottom) and
// its text, separated by tabs, in UTF-8.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Search
{
    std::wstring executable;
    std::vector<HWND> windows;
};

bool ofExecutable(HWND window, const std::wstring &name)
{
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    const HANDLE handle = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!handle)
        return false;
    wchar_t path[MAX_PATH * 4] = {};
    DWORD size = DWORD(std::size(path));
    const bool read = ::QueryFullProcessImageNameW(handle, 0, path, &size) != 0;
    ::CloseHandle(handle);
    if (!read)
        return false;
    const wchar_t *slash = std::wcsrchr(path, L'\\');
    return ::lstrcmpiW(slash ? slash + 1 : path, name.c_str()) == 0;
}

BOOL CALLBACK collect(HWND window, LPARAM context)
{
    auto &search = *reinterpret_cast<Search *>(context);
    if (ofExecutable(window, search.executable))
        search.windows.push_back(window);
    return TRUE;
}

std::vector<HWND> windowsOf(const std::wstring &executable)
{
    Search search{executable, {}};
    ::EnumWindows(&collect, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

bool hasButton(HWND window)
{
    const LONG_PTR extended = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    const bool owned = ::GetWindow(window, GW_OWNER) != nullptr;
    return ::IsWindowVisible(window) && (!owned || (extended & WS_EX_APPWINDOW)) &&
           !(extended & WS_EX_TOOLWINDOW);
}

void print(HWND window)
{
    const LONG_PTR extended = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    RECT rect{};
    ::GetWindowRect(window, &rect);
    wchar_t text[512] = {};
    // Read from the window itself: no message to the program, which may be busy.
    const int length = ::InternalGetWindowText(window, text, int(std::size(text)));
    char utf8[2048] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, utf8, int(sizeof utf8) - 1, nullptr, nullptr);
    std::printf(
        "%llx\t%d\t%llx\t%d\t%d\t%d\t%ld %ld %ld %ld\t%s\n",
        static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
        ::IsWindowVisible(window) ? 1 : 0,
        static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(::GetWindow(window, GW_OWNER))),
        (extended & WS_EX_APPWINDOW) ? 1 : 0, (extended & WS_EX_TOOLWINDOW) ? 1 : 0,
        ::IsIconic(window) ? 1 : 0, rect.left, rect.top, rect.right, rect.bottom, utf8);
}

int start(int show, const std::wstring &path)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = WORD(show);
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + path + L"\"";
    // Detached: the program keeps nothing of the probe's console, which then ends with the probe.
    if (!::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          DETACHED_PROCESS, nullptr, nullptr, &startup, &process))
        return 1;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 0;
}

/// One command on the program with the executable `name`: its status, 0 for done.
int run(const std::wstring &command, const std::wstring &name, const std::wstring &path)
{
    if (command == L"start")
        return start(int(std::wcstol(name.c_str(), nullptr, 10)), path);
    const std::vector<HWND> windows = windowsOf(name);
    if (command == L"list") {
        for (HWND window : windows)
            print(window);
        return 0;
    }
    if (command == L"foreground") {
        std::printf("%llx\n", static_cast<unsigned long long>(
                                  reinterpret_cast<UINT_PTR>(::GetForegroundWindow())));
        return 0;
    }
    WPARAM what = 0;
    if (command == L"minimize")
        what = SC_MINIMIZE;
    else if (command == L"restore")
        what = SC_RESTORE;
    else if (command == L"close")
        what = SC_CLOSE;
    else if (command != L"activate")
        return 2;
    std::vector<HWND> buttons;
    for (HWND window : windows)
        if (hasButton(window))
            buttons.push_back(window);
    if (buttons.size() != 1)
        return 3;
    // What a click on a shown program's button and Alt+Tab do: its window to the foreground.
    if (command == L"activate")
        return ::SetForegroundWindow(buttons.front()) ? 0 : 1;
    // Posted, as the shell does: the program answers on its own time.
    return ::PostMessageW(buttons.front(), WM_SYSCOMMAND, what, 0) ? 0 : 1;
}

} // namespace

int main()
{
    int count = 0;
    wchar_t **arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!arguments || count < 3)
        return 2;
    const std::wstring command = arguments[1];
    if (command != L"serve")
        return run(command, arguments[2], count > 3 ? arguments[3] : L"");
    // One probe for a whole check: a command a line on stdin ("list", "start 7 PATH"), each
    // answered on stdout and ended by a line "= STATUS". Starting a process under Wine for each
    // reading would cost more than the reading.
    char line[4096];
    while (std::fgets(line, int(sizeof line), stdin)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        wchar_t wide[4096] = {};
        ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide, int(std::size(wide)) - 1);
        const std::wstring request(wide);
        const std::size_t space = request.find(L' ');
        const std::wstring verb = request.substr(0, space);
        std::wstring rest = space == std::wstring::npos ? L"" : request.substr(space + 1);
        std::wstring name = arguments[2];
        std::wstring path;
        if (verb == L"start") {
            const std::size_t next = rest.find(L' ');
            name = rest.substr(0, next);
            path = next == std::wstring::npos ? L"" : rest.substr(next + 1);
        }
        std::printf("= %d\n", run(verb, name, path));
        std::fflush(stdout);
    }
    return 0;
}
