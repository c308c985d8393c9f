#include "ApplicationTitle.h"

#include "FixedFrame.h"

#include "WindowTitle.h"

#include <QWidget>

#include <utility>

namespace {

ApplicationTitle *&living()
{
    static ApplicationTitle *title = nullptr;
    return title;
}

} // namespace

ApplicationTitle::ApplicationTitle(QString title, MinimizedReport report)
    : m_title(std::move(title)),
      m_report(report ? std::move(report) : MinimizedReport(&WindowTitle::minimizedAsReported)),
      m_window(ApplicationWindow::create())
{
    if (m_window)
        m_window->setTitle(m_title);
    Q_ASSERT(!living());
    living() = this;
}

ApplicationTitle::~ApplicationTitle()
{
    if (living() == this)
        living() = nullptr;
}

ApplicationTitle *ApplicationTitle::current()
{
    return living();
}

QString ApplicationTitle::title() const
{
    return m_title;
}

void ApplicationTitle::setTitle(const QString &title)
{
    m_title = title;
    if (m_window)
        m_window->setTitle(title);
    updateWindowTitle();
}

void ApplicationTitle::setMainWindow(QWidget *window)
{
    m_mainWindow = window;
    m_minimizedByUs = false;
    m_caption = window ? window->windowTitle() : QString();
    updateWindowTitle();
}

QWidget *ApplicationTitle::mainWindow() const
{
    return m_mainWindow;
}

void ApplicationTitle::setCaption(const QString &caption)
{
    m_caption = caption;
    updateWindowTitle();
}

void ApplicationTitle::updateWindowTitle()
{
    if (!m_mainWindow)
        return;
    WindowTitle::setIconName(*m_mainWindow, m_title);
    // Taskbars show window titles: while minimized, the title is the application title, unless
    // a window of the application's own shows it.
    WindowTitle::set(*m_mainWindow, !m_window && isMinimized() ? m_title : m_caption);
}

void ApplicationTitle::showMainWindow(LaunchShow how)
{
    if (!m_mainWindow)
        return;
    QWidget &window = *m_mainWindow;
    // Before the window is shown: a frame changed as the window maximizes undoes it.
    if (how == LaunchShow::Maximized)
        window.setWindowFlags(frameWhenMaximized(window.windowFlags(), true));
    // Owned once its frame is final: a change of frame makes the window anew.
    if (m_window)
        m_window->own(window);
    switch (how) {
    case LaunchShow::Minimized:
        // Minimized from the first moment: the taskbar shows the application title at once.
        m_minimizedByUs = true;
        if (m_window) {
            window.show();
            m_window->minimize(false);
        } else {
            window.showMinimized();
        }
        return;
    case LaunchShow::Maximized:
        window.showMaximized();
        return;
    case LaunchShow::Normal:
        window.show();
        return;
    }
}

void ApplicationTitle::minimize()
{
    if (m_window) {
        m_window->minimize(true);
        return;
    }
    if (!m_mainWindow || m_mainWindow->isMinimized())
        return;
    // First: the window's state change asks at once which title to show.
    m_minimizedByUs = true;
    m_mainWindow->showMinimized();
}

bool ApplicationTitle::showsApplicationTitle(std::optional<bool> reportedMinimized,
                                             bool minimizeAsked, bool active)
{
    if (reportedMinimized)
        return *reportedMinimized;
    // Told nothing: our own minimize took the window away, unless it is still the active one.
    return minimizeAsked && !active;
}

bool ApplicationTitle::isMinimized() const
{
    if (m_window)
        return m_window->isMinimized();
    return m_mainWindow && showsApplicationTitle(m_report(*m_mainWindow), m_minimizedByUs,
                                                 m_mainWindow->isActiveWindow());
}

void ApplicationTitle::activated()
{
    m_minimizedByUs = false;
}

void ApplicationTitle::restore()
{
    if (m_window) {
        m_window->restore();
    } else if (m_mainWindow) {
        m_mainWindow->showNormal();
        m_mainWindow->activateWindow();
    }
}

QString ApplicationTitle::taskbarText() const
{
    if (m_window)
        return m_window->title();
    return m_mainWindow ? m_mainWindow->windowTitle() : QString();
}
