#pragma once

#include <QString>
#include <QValidator>

/// Takes a file name as it is given, but for the line break that ends a name copied from a
/// terminal: breaks right before the caret go, since typing puts in none and a paste or a drop
/// leaves the caret right after what it put in. The name the chooser returned stays whole.
class FileNameValidator final : public QValidator
{
public:
    /// `chosen` is the name the chooser last returned; it must outlive the validator.
    FileNameValidator(const QString &chosen, QObject *parent);

    State validate(QString &input, int &pos) const override;

private:
    const QString &m_chosen;
};
