#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/// The one kind of failure our code raises; the UI guard shows its message in the error box.
class AppError : public std::exception
{
public:
    explicit AppError(QString message)
        : m_message(std::move(message)), m_what(m_message.toLocal8Bit())
    {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
