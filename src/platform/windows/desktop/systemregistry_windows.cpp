/*
 * Wraps the Win32 registry calls behind SystemRegistry and carries each HKEY as a uintptr_t
 * handle. A caller opens a key with openKey, reads values with queryValue and releases the handle
 * with closeKey. Text values are converted to UTF-8 with one terminating zero and reported as
 * REG_SZ before answer hands them back.
 */
#include "platform/windows/desktop/systemregistry_windows.h"

#include <windows.h>

#include <vector>

namespace {
HKEY key(uintptr_t handle)
{
    return reinterpret_cast<HKEY>(handle);
}
}  // namespace

long WindowsSystemRegistry::openKey(uint32_t root, const QString& keyName, uint32_t access, uintptr_t* handle)
{
    HKEY opened = nullptr;
    const std::wstring name = keyName.toStdWString();
    // The root goes through LONG and LONG_PTR so that the predefined roots, which are negative as
    // 32-bit values, sign-extend into a full pointer-sized HKEY.
    const LONG r = RegOpenKeyExW(key(uintptr_t(LONG_PTR(LONG(root)))), name.c_str(), 0, access, &opened);
    *handle = r == ERROR_SUCCESS ? reinterpret_cast<uintptr_t>(opened) : 0;
    return r;
}

long WindowsSystemRegistry::queryValue(uintptr_t handle, const QString& valueName, uint32_t* type, QByteArray* buffer,
                                       uint32_t* size)
{
    const std::wstring name = valueName.toStdWString();
    DWORD kind = 0, bytes = 0;
    // The first call passes no buffer and only learns the value's size in bytes. The second call
    // fills a buffer of that size.
    LONG r = RegQueryValueExW(key(handle), name.c_str(), nullptr, &kind, nullptr, &bytes);
    if (r != ERROR_SUCCESS)
        return r;
    std::vector<BYTE> raw(bytes + sizeof(wchar_t));
    r = RegQueryValueExW(key(handle), name.c_str(), nullptr, &kind, raw.data(), &bytes);
    if (r != ERROR_SUCCESS)
        return r;
    QByteArray data;
    if (kind == REG_SZ || kind == REG_EXPAND_SZ) {
        // Registry strings may carry zero, one or several trailing zeros. For example, 10 bytes
        // holding "abc" plus two zeros give 5 wide chars, and the chop leaves "abc". Exactly one
        // zero is then appended.
        QString text = QString::fromWCharArray(reinterpret_cast<const wchar_t*>(raw.data()), bytes / sizeof(wchar_t));
        while (text.endsWith(QChar(0)))
            text.chop(1);
        data = text.toUtf8();
        data.append('\0');
        // REG_EXPAND_SZ is reported as plain REG_SZ, and its text is passed on as stored, without
        // expansion.
        kind = REG_SZ;
    } else {
        data = QByteArray(reinterpret_cast<const char*>(raw.data()), bytes);
    }
    return answer(data, kind, type, buffer, size);
}

long WindowsSystemRegistry::closeKey(uintptr_t handle)
{
    return handle ? RegCloseKey(key(handle)) : ERROR_INVALID_HANDLE;
}
