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
      m_report(report ? std::move(report) : MinimizedReport(&WindowTitle::minimizedAsReported))
{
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
    // Taskbars show window titles: while minimized, the title is the application title.
    WindowTitle::set(*m_mainWindow, isMinimized() ? m_title : m_caption);
}

void ApplicationTitle::showMainWindow(LaunchShow how)
{
    if (!m_mainWindow)
        return;
    QWidget &window = *m_mainWindow;
    switch (how) {
    case LaunchShow::Minimized:
        // Minimized from the first moment: the taskbar shows the application title at once.
        m_minimizedByUs = true;
        window.showMinimized();
        return;
    case LaunchShow::Maximized:
        // Before the window is shown: a frame changed as the window maximizes undoes it.
        window.setWindowFlags(frameWhenMaximized(window.windowFlags(), true));
        window.showMaximized();
        return;
    case LaunchShow::Normal:
        window.show();
        return;
    }
}

void ApplicationTitle::minimize()
{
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
    return m_mainWindow && showsApplicationTitle(m_report(*m_mainWindow), m_minimizedByUs,
                                                 m_mainWindow->isActiveWindow());
}

void ApplicationTitle::activated()
{
    m_minimizedByUs = false;
}
