#pragma once

#include <QObject>
#include <QString>

#include <vector>

class QAbstractButton;
class QWidget;

/// Tells a screen reader why nothing happens where the user meets a button that is disabled:
/// Qt's focus passes a disabled button by, and Enter in a field that would press it does
/// nothing. While the button is disabled, it and the fields are described by why; Enter in a
/// field then tells the field's description again.
class UnavailableNotice final : public QObject
{
public:
    UnavailableNotice(QAbstractButton *button, std::vector<QWidget *> fields, QString why,
                      QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void describe();

    QAbstractButton *m_button;
    std::vector<QWidget *> m_fields;
    QString m_why;
};
