#pragma once

#include <QValidator>

/// Keeps a one-line field on one line, as the log needs: a pasted or dropped line break, and a
/// run of them such as CR LF, becomes one blank, so nothing of the pasted text is lost.
class OneLineValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
};
