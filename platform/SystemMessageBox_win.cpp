// MessageBoxW: Windows' own box, drawn in the system's face and metrics at every scale.
#include "SystemMessageBox.h"

#include <QWidget>

#include <cstddef>
#include <string>

#include <windows.h>

namespace SystemMessageBox {

namespace {

bool &toolkitOnly()
{
    static bool only = false;
    return only;
}

/// The text with `count` characters left out of its middle and "…" in their place.
std::wstring leftOut(const std::wstring &text, std::size_t count)
{
    std::size_t from = (text.size() - count) / 2;
    if (from > 0 && IS_HIGH_SURROGATE(text[from - 1]))
        --from;
    std::size_t to = from + count;
    if (to < text.size() && IS_LOW_SURROGATE(text[to]))
        ++to;
    return text.substr(0, from) + L'\u2026' + text.substr(to);
}

/// The text, or as little less of it as stands no taller than half the work area when wrapped
/// at a fifth of its width, in the box's face: MessageBoxW wraps a text at a width of its own
/// and grows as tall as the text, past the screen's edges (a pasted name of thousands of
/// characters). Its width is never less than that fifth.
std::wstring fittingText(const std::wstring &text, HWND owner)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return text;
    const int width = (monitor.rcWork.right - monitor.rcWork.left) / 5;
    const int room = (monitor.rcWork.bottom - monitor.rcWork.top) / 2;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const HDC screen = ::GetDC(nullptr);
    const HFONT face = ::CreateFontIndirectW(&metrics.lfMessageFont);
    const HGDIOBJ previous = ::SelectObject(screen, face);
    const auto fits = [&](const std::wstring &candidate) {
        RECT bounds{0, 0, width, 0};
        ::DrawTextW(screen, candidate.c_str(), int(candidate.size()), &bounds,
                    DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_CALCRECT);
        return bounds.bottom <= room;
    };
    std::wstring result = text;
    if (!fits(text)) {
        // The fewest characters left out that let it fit.
        std::size_t kept = 0;
        std::size_t out = text.size();
        while (out - kept > 1) {
            const std::size_t middle = kept + (out - kept) / 2;
            (fits(leftOut(text, middle)) ? out : kept) = middle;
        }
        result = leftOut(text, out);
    }
    ::SelectObject(screen, previous);
    ::DeleteObject(face);
    ::ReleaseDC(nullptr, screen);
    return result;
}

} // namespace

bool available()
{
    return !toolkitOnly();
}

Answer show(Kind kind, const QString &caption, const QString &text, QWidget *owner)
{
    QWidget *window = owner ? owner->window() : nullptr;
    const HWND ownerWindow = window ? reinterpret_cast<HWND>(window->winId()) : nullptr;
    UINT type =
        kind == Kind::Error ? MB_ICONSTOP | MB_OK : MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON1;
    // Without an owner, task-modal disables every top-level window of the thread, as the
    // toolkit's application-modal box blocks them all.
    type |= ownerWindow ? MB_APPLMODAL : MB_TASKMODAL;
    const std::wstring wideCaption = caption.toStdWString();
    const std::wstring wideText = fittingText(text.toStdWString(), ownerWindow);
    int answer = 0;
    do {
        answer = ::MessageBoxW(ownerWindow, wideText.c_str(), wideCaption.c_str(), type);
        // Windows gives Esc and the close box of a Yes/No box no effect; Wine takes them for
        // a Cancel that the box does not offer. Asked again, the question stays up for an answer.
    } while (answer == IDCANCEL && kind == Kind::Question);
    switch (answer) {
    case IDOK:
        return Answer::Ok;
    case IDYES:
        return Answer::Yes;
    case IDNO:
        return Answer::No;
    default: // 0: it could not be made, or EndDialog took it away
        return Answer::None;
    }
}

void useToolkitBoxes()
{
    toolkitOnly() = true;
}

} // namespace SystemMessageBox
