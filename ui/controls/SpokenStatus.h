#pragma once

#include <QString>

class QWidget;

/// What a screen reader learns of a window's state where no control it visits shows it:
/// a status bar that reads the state on demand (a reader's status-bar command), and a notice
/// that tells each change as it happens. Neither is drawn nor takes input; each is a widget of
/// no size in the window, so that it is where a reader looks for it.
class SpokenStatus
{
public:
    explicit SpokenStatus(QWidget *parent);

    /// What the status bar reads from now on.
    void setStatus(const QString &text);
    /// Tells text at once, as a notification.
    void tell(const QString &text);

private:
    QWidget *m_status;
    QWidget *m_notice;
};
