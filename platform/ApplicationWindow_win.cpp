// The application window on Windows: a top-level window of our own, visible with no area (the
// taskbar gives a button only to a visible window), unowned, which owns the main window. The
// taskbar, Alt+Tab and the shell then deal with it: a minimize or restore of it hides or shows
// the windows it owns, and its activation is passed on to them.
#include "ApplicationWindow.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <windows.h>

namespace {

const wchar_t ClassName[] = L"TolvanicStopwatchApplication";
// Posted to itself when it receives the focus: the activation is passed on once the system has
// finished activating it.
constexpr UINT PassActivationOn = WM_APP;
// Posted when the main window was minimized on its own.
constexpr UINT MinimizeInstead = WM_APP + 1;

HWND handleOf(const QWidget &window)
{
    return reinterpret_cast<HWND>(window.internalWinId());
}

class WindowsApplicationWindow final : public ApplicationWindow, public QAbstractNativeEventFilter
{
public:
    WindowsApplicationWindow()
    {
        const HINSTANCE instance = ::GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &WindowsApplicationWindow::windowProcedure;
        windowClass.hInstance = instance;
        // The executable's icon, which Qt gives the main window too.
        windowClass.hIcon = ::LoadIconW(instance, L"IDI_ICON1");
        windowClass.lpszClassName = ClassName;
        ::RegisterClassExW(&windowClass);
        // Just off the top-left corner of the screens: it takes no room wherever it is, but a
        // window system that gives every window at least a pixel (Wine on X) has none to show.
        const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN) - 1;
        const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN) - 1;
        // The system menu and Minimize: the taskbar offers Close and minimizes by them.
        m_handle =
            ::CreateWindowExW(0, ClassName, L"",
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              left, top, 0, 0, nullptr, nullptr, instance, nullptr);
        if (!m_handle)
            return;
        ::SetWindowLongPtrW(m_handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        if (QCoreApplication *application = QCoreApplication::instance())
            application->installNativeEventFilter(this);
    }

    ~WindowsApplicationWindow() override
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
        if (!m_handle)
            return;
        // A window it still owned would be destroyed with it, behind Qt's back: let go first.
        if (m_mainWindow && handleOf(*m_mainWindow))
            ::SetWindowLongPtrW(handleOf(*m_mainWindow), GWLP_HWNDPARENT, 0);
        ::SetWindowLongPtrW(m_handle, GWLP_USERDATA, 0);
        ::DestroyWindow(m_handle);
    }

    void setTitle(const QString &title) override
    {
        if (m_handle)
            ::SetWindowTextW(m_handle, reinterpret_cast<const wchar_t *>(title.utf16()));
    }

    QString title() const override
    {
        wchar_t text[256] = {};
        const int length = m_handle ? ::GetWindowTextW(m_handle, text, int(std::size(text))) : 0;
        return QString::fromWCharArray(text, length);
    }

    void own(QWidget &mainWindow) override
    {
        m_mainWindow = &mainWindow;
        if (!m_handle)
            return;
        // Made now if it was not, so that it is owned before it is first shown.
        takeOwnership(reinterpret_cast<HWND>(mainWindow.winId()));
        if (!::IsWindowVisible(m_handle))
            ::ShowWindow(m_handle, SW_SHOWNOACTIVATE);
    }

    void minimize(bool activateNext) override
    {
        if (!m_handle || ::IsIconic(m_handle))
            return;
        // Windows hides the owned windows of a window it minimizes, Wine only on the system
        // menu's command: hidden here for both, and shown again by the restore.
        ::ShowOwnedPopups(m_handle, FALSE);
        ::ShowWindow(m_handle, activateNext ? SW_MINIMIZE : SW_SHOWMINNOACTIVE);
    }

    bool isMinimized() const override { return m_handle && ::IsIconic(m_handle); }

    void restore() override
    {
        if (m_handle)
            ::SendMessageW(m_handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override
    {
        if (type != "windows_generic_MSG" || !m_mainWindow || !m_handle)
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->hwnd != handleOf(*m_mainWindow))
            return false;
        // Qt gives a window it shows the owner it knows of, none for the main window: it is
        // owned again as it is about to become visible, before the taskbar decides on its
        // button. (Wine sends no WM_SHOWWINDOW for a show that changes the state.)
        if (msg->message == WM_WINDOWPOSCHANGING &&
            (reinterpret_cast<const WINDOWPOS *>(msg->lParam)->flags & SWP_SHOWWINDOW)) {
            takeOwnership(msg->hwnd);
            return false;
        }
        // The main window's Minimize, from its title bar, its system menu or the window manager
        // that Wine hands it on from, minimizes the application instead.
        if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SC_MINIMIZE) {
            minimize(true);
            *result = 0;
            return true;
        }
        // Minimized without the command (Wine's answer to a window manager's iconify, Qt's own
        // minimize): the application follows once the minimize is over.
        if (msg->message == WM_SIZE && msg->wParam == SIZE_MINIMIZED)
            ::PostMessageW(m_handle, MinimizeInstead, 0, 0);
        return false;
    }

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto *self = reinterpret_cast<WindowsApplicationWindow *>(
            ::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self)
            return ::DefWindowProcW(window, message, wParam, lParam);
        // The application's native filters see its messages as those of Qt's windows: the end
        // of the session among them.
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
            MSG msg{window, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {}};
            qintptr result = 0;
            if (dispatcher->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), &msg,
                                              &result))
                return result;
        }
        return self->handle(message, wParam, lParam);
    }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_SETFOCUS:
            ::PostMessageW(m_handle, PassActivationOn, 0, 0);
            return 0;
        case PassActivationOn:
            passActivationOn();
            return 0;
        case MinimizeInstead:
            minimize(true);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_RESTORE) {
                const LRESULT result = ::DefWindowProcW(m_handle, message, wParam, lParam);
                // A main window that was minimized on its own comes back with the application.
                if (m_mainWindow && handleOf(*m_mainWindow) && ::IsIconic(handleOf(*m_mainWindow)))
                    ::ShowWindow(handleOf(*m_mainWindow), SW_RESTORE);
                return result;
            }
            return ::DefWindowProcW(m_handle, message, wParam, lParam);
        case WM_CLOSE:
            // The taskbar's Close closes the main window, as its own Close does, which may
            // ask first.
            if (m_mainWindow && handleOf(*m_mainWindow))
                ::PostMessageW(handleOf(*m_mainWindow), WM_CLOSE, 0, 0);
            return 0;
        default:
            return ::DefWindowProcW(m_handle, message, wParam, lParam);
        }
    }

    void takeOwnership(HWND main)
    {
        if (::GetWindow(main, GW_OWNER) != m_handle)
            ::SetWindowLongPtrW(main, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(m_handle));
        const LONG_PTR extended = ::GetWindowLongPtrW(main, GWL_EXSTYLE);
        if (extended & WS_EX_APPWINDOW)
            ::SetWindowLongPtrW(main, GWL_EXSTYLE, extended & ~WS_EX_APPWINDOW);
    }

    /// Activated through the taskbar or Alt+Tab, it gives the activation to the window the user
    /// last had, a dialog over the main window or the main window itself.
    void passActivationOn()
    {
        if (::IsIconic(m_handle) || ::GetFocus() != m_handle || !m_mainWindow)
            return;
        HWND target = ::GetLastActivePopup(m_handle);
        if (!target || target == m_handle || !::IsWindowVisible(target) ||
            !::IsWindowEnabled(target))
            target = handleOf(*m_mainWindow);
        if (target && ::IsWindowVisible(target))
            ::SetActiveWindow(target);
    }

    HWND m_handle = nullptr;
    QPointer<QWidget> m_mainWindow;
};

} // namespace

std::unique_ptr<ApplicationWindow> ApplicationWindow::create()
{
    return std::make_unique<WindowsApplicationWindow>();
}
