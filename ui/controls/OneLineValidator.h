#pragma once

#include <QValidator>

/// Keeps a text of the log on its one line: every control character but the tab, and every
/// line or paragraph separator, becomes a blank, a run of them such as CR LF one blank, so that
/// no reader of the log sees more than its eleven lines and nothing of a paste is lost.
class OneLineValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
};
