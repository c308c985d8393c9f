// The shell's "open" on Windows: the address itself, which starts the user's default browser.
#include "ShellOpen.h"

#include <QUrl>

#include <windows.h>

#include <shellapi.h>

namespace ShellOpen {

bool openAddress(const QUrl &address)
{
    const std::wstring text = address.toString(QUrl::FullyEncoded).toStdWString();
    // Above 32 is success; the value is no handle of anything.
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

} // namespace ShellOpen
