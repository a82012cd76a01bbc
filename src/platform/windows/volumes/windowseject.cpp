/*
 * Ejects a removable drive in stages. It opens the volume as \\.\F:, flushes it, locks it with
 * retries and dismounts it. Then it finds the disk's device-tree node by storage device number and
 * requests ejection of that node or one of its two nearest ancestors. If that fails, it clears the
 * media-removal lock and asks the drive to eject its medium. The Handle wrapper closes the volume
 * on every return path.
 */
#include "platform/windows/volumes/windowseject.h"

#include <windows.h>
#include <cfgmgr32.h>
#include <initguid.h>
#include <setupapi.h>
#include <winioctl.h>

#include <vector>

namespace {
// The wrapper closes its HANDLE when it leaves scope. Copying is deleted so that a handle is never
// closed twice.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle()
    {
        if (ok())
            CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

// The default arguments let calls that exchange no buffers pass just the control code.
bool control(HANDLE h, DWORD code, void* out = nullptr, DWORD outSize = 0, void* in = nullptr, DWORD inSize = 0)
{
    DWORD returned = 0;
    return DeviceIoControl(h, code, in, inSize, out, outSize, &returned, nullptr);
}

// The disk device with this number, as a node of the device tree; 0 when not found.
DEVINST diskNode(DWORD deviceNumber)
{
    HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_DISK, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return 0;
    DEVINST found = 0;
    SP_DEVICE_INTERFACE_DATA itf{};
    itf.cbSize = sizeof itf;
    for (DWORD i = 0; !found && SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_DISK, i, &itf); ++i) {
        DWORD size = 0;
        // This call is expected to fail. It only reports the detail size, which includes the
        // variable-length device path.
        SetupDiGetDeviceInterfaceDetailW(set, &itf, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
            continue;
        std::vector<char> raw(size);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(raw.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA info{};
        info.cbSize = sizeof info;
        if (!SetupDiGetDeviceInterfaceDetailW(set, &itf, detail, size, nullptr, &info))
            continue;
        Handle disk(
            CreateFileW(detail->DevicePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        STORAGE_DEVICE_NUMBER number{};
        // A matching storage device number ties this disk interface to the volume being ejected.
        if (disk.ok() && control(disk.get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, &number, sizeof number)
            && number.DeviceNumber == deviceNumber)
            found = info.DevInst;
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

// Asks the device tree to remove the node, or the node it hangs on (a stick's disk sits
// on its USB device, which is what can be removed).
bool requestEject(DEVINST node)
{
    // level < 3 tries the node itself, its parent and its grandparent.
    for (int level = 0; node && level < 3; ++level) {
        PNP_VETO_TYPE veto = PNP_VetoTypeUnknown;
        wchar_t vetoName[MAX_PATH] = {};
        // A call can succeed and still be vetoed, so success also requires that no veto type came
        // back.
        if (CM_Request_Device_EjectW(node, &veto, vetoName, MAX_PATH, 0) == CR_SUCCESS && veto == PNP_VetoTypeUnknown)
            return true;
        DEVINST parent = 0;
        if (CM_Get_Parent(&parent, node, 0) != CR_SUCCESS)
            return false;
        node = parent;
    }
    return false;
}
}  // namespace

Volumes::EjectResult ejectDrive(const std::wstring& root, Volumes::EjectResult result)
{
    // For root "F:\", substr(0, 2) gives "F:", and the device path becomes \\.\F:.
    const std::wstring device = L"\\\\.\\" + root.substr(0, 2);
    Handle volume(CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
    if (!volume.ok()) {
        result.outcome = Volumes::EjectResult::Failed;
        result.why = QStringLiteral("The drive cannot be opened for removal (Windows error %1).").arg(GetLastError());
        return result;
    }
    FlushFileBuffers(volume.get());
    // Windows names no program holding a volume: a lock refused means files are open on it.
    bool locked = false;
    // There are up to 10 tries, 200 ms apart, so roughly 2 seconds pass before the drive counts as
    // busy.
    for (int attempt = 0; attempt < 10 && !locked; ++attempt) {
        locked = control(volume.get(), FSCTL_LOCK_VOLUME);
        if (!locked)
            Sleep(200);
    }
    if (!locked) {
        result.outcome = Volumes::EjectResult::Busy;
        return result;
    }
    control(volume.get(), FSCTL_DISMOUNT_VOLUME);
    STORAGE_DEVICE_NUMBER number{};
    const bool numbered = control(volume.get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, &number, sizeof number);
    const DEVINST node = numbered ? diskNode(number.DeviceNumber) : 0;
    if (node && requestEject(node)) {
        result.outcome = Volumes::EjectResult::Ejected;
        return result;
    }
    // Clears any prevent-removal lock first, because a locked medium would refuse the eject
    // request.
    PREVENT_MEDIA_REMOVAL allow{};
    allow.PreventMediaRemoval = FALSE;
    control(volume.get(), IOCTL_STORAGE_MEDIA_REMOVAL, nullptr, 0, &allow, sizeof allow);
    if (control(volume.get(), IOCTL_STORAGE_EJECT_MEDIA)) {
        result.outcome = Volumes::EjectResult::Ejected;
        return result;
    }
    result.outcome = Volumes::EjectResult::Failed;
    result.why = QStringLiteral("Windows could not remove the drive (error %1).").arg(GetLastError());
    return result;
}
