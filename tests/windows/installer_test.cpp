#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "res/resource_ids.h"
#include "res/version.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/windows/desktop_windows.h"
#include "tests/windows/win32_process.h"

// The installer run as a user or a deployment tool runs it (silently, /S),
// and what it leaves on the system read back through the system's own API:
// the files, the Start menu entry, the registry keys, the file type opening
// Klikomat, and nothing of them after the uninstaller.
namespace klikomat {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::BesideThisExecutable;
using testing::TempDir;
using testing::Utf8;
using testing::WaitFor;
using testing::Wide;
using testing::Win32Process;

const std::wstring kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Klikomat";
const std::wstring kExtensionKey = L"Software\\Classes\\.klk";
const std::wstring kTypeKey = L"Software\\Classes\\Klikomat.Program";
const std::vector<std::wstring> kInstalledFiles = {L"Klikomat.exe", L"Klikomat.html", L"README.txt", L"LICENSE.txt",
                                                   L"Uninstall.exe"};

fs::path KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, &path))) return {};
    fs::path folder(path);
    CoTaskMemFree(path);
    return folder;
}

fs::path DefaultFolder() {
    return KnownFolder(FOLDERID_LocalAppData) / L"Programs" / L"Klikomat";
}

fs::path StartMenuEntry() {
    return KnownFolder(FOLDERID_Programs) / L"Klikomat.lnk";
}

bool KeyExists(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// A value of a key of the user's, as text (a number in decimal); nothing when absent.
std::optional<std::wstring> Value(const std::wstring& key, const std::wstring& name = L"") {
    DWORD type = 0;
    BYTE data[2048] = {};
    DWORD size = sizeof data - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.empty() ? nullptr : name.c_str(),
                     RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, data, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    if (type == REG_DWORD) return std::to_wstring(*reinterpret_cast<DWORD*>(data));
    return std::wstring(reinterpret_cast<wchar_t*>(data));
}

// Where a shortcut leads.
std::wstring ShortcutTarget(const fs::path& link) {
    IShellLinkW* shellLink = nullptr;
    std::wstring target;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink)))) {
        return target;
    }
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
            SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0))) {
            target = path;
        }
        file->Release();
    }
    shellLink->Release();
    return target;
}

int RunInstaller(const std::string& installer, const std::wstring& options = L"/S") {
    Win32Process setup(L'"' + Wide(BesideThisExecutable(installer)) + L"\" " + options);
    return setup.Wait(120s);
}

const std::string kInstaller = "Klikomat-" KLIKOMAT_VERSION "-setup.exe";
const std::string kOlderInstaller = "tests\\Klikomat-0.9-setup.exe";

// Runs the uninstaller as the installed-programs list does, by its quiet
// command as it stands (NSIS takes no quoted /S), and waits until it is done:
// it copies itself away and runs from there, so the process started ends at once.
void Uninstall() {
    const std::wstring command = Value(kUninstallKey, L"QuietUninstallString").value_or(L"");
    ASSERT_FALSE(command.empty()) << "no uninstall command";
    const std::wstring location = Value(kUninstallKey, L"InstallLocation").value_or(L"");
    Win32Process uninstall(command);
    EXPECT_EQ(uninstall.Wait(60s), 0);
    EXPECT_TRUE(WaitFor([&] { return !KeyExists(kUninstallKey) && !fs::exists(fs::path(location) / L"Uninstall.exe"); },
                        60s))
        << "the uninstaller did not finish";
}

// Windows shows a user's file types (HKCU\Software\Classes) merged into
// HKEY_CLASSES_ROOT, where the shell looks; Wine 8 shows only the machine's
// (HKLM\Software\Classes). The installer's keys, copied there as they are,
// give the shell under Wine what it would see on Windows.
void MergeTheUsersTypesAsWindowsDoes() {
    for (const wchar_t* name : {L".klk", L"Klikomat.Program"}) {
        const std::wstring key = std::wstring(L"Software\\Classes\\") + name;
        HKEY from = nullptr;
        HKEY to = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &from), ERROR_SUCCESS);
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegCopyTreeW(from, nullptr, to), ERROR_SUCCESS);
        RegCloseKey(from);
        RegCloseKey(to);
    }
}

// Whatever an earlier failed run left, gone before and after each test.
void RemoveEveryTrace() {
    if (const auto location = Value(kUninstallKey, L"InstallLocation")) {
        if (fs::exists(fs::path(*location) / L"Uninstall.exe")) Uninstall();
    }
    std::error_code ignored;
    for (const std::wstring& name : kInstalledFiles) fs::remove(DefaultFolder() / name, ignored);
    fs::remove(DefaultFolder(), ignored);
    fs::remove(StartMenuEntry(), ignored);
    for (const std::wstring& key : {kUninstallKey, kExtensionKey, kTypeKey}) RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, kExtensionKey.c_str());
    for (const std::wstring& key : {kExtensionKey, kTypeKey}) RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kExtensionKey.c_str());
}

class Installer : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        RemoveEveryTrace();
    }
    void TearDown() override {
        RemoveEveryTrace();
        CoUninitialize();
    }
};

TEST_F(Installer, SilentInstallPutsTheFilesTheStartMenuEntryAndTheKeys) {
    ASSERT_EQ(RunInstaller(kInstaller), 0);
    const fs::path folder = DefaultFolder();
    const std::wstring exe = (folder / L"Klikomat.exe").wstring();
    std::uintmax_t bytes = 0;
    for (const std::wstring& name : kInstalledFiles) {
        EXPECT_TRUE(fs::is_regular_file(folder / name)) << Utf8(name);
        if (fs::exists(folder / name)) bytes += fs::file_size(folder / name);
    }
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {})), kInstalledFiles.size());
    EXPECT_EQ(ShortcutTarget(StartMenuEntry()), exe);

    const struct {
        std::wstring key;
        std::wstring name;
        std::wstring value;
    } values[] = {
        {kExtensionKey, L"", L"Klikomat.Program"},
        {kTypeKey, L"", L"Klikomat program"},
        {kTypeKey + L"\\DefaultIcon", L"", exe + L",0"},
        {kTypeKey + L"\\shell\\open\\command", L"", L'"' + exe + L"\" \"%1\""},
        {kUninstallKey, L"DisplayName", L"Klikomat"},
        {kUninstallKey, L"DisplayVersion", L"" KLIKOMAT_VERSION},
        {kUninstallKey, L"Publisher", L"The Klikomat developers"},
        {kUninstallKey, L"DisplayIcon", exe + L",0"},
        {kUninstallKey, L"InstallLocation", folder.wstring()},
        {kUninstallKey, L"UninstallString", L'"' + (folder / L"Uninstall.exe").wstring() + L'"'},
        {kUninstallKey, L"QuietUninstallString", L'"' + (folder / L"Uninstall.exe").wstring() + L"\" /S"},
        {kUninstallKey, L"NoModify", L"1"},
        {kUninstallKey, L"NoRepair", L"1"},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(Utf8(v.key + L" " + v.name));
        EXPECT_EQ(Value(v.key, v.name).value_or(L"(absent)"), v.value);
    }
    // The size in KiB, as the list shows it, within a rounding of each file.
    const long size = std::stol(Value(kUninstallKey, L"EstimatedSize").value_or(L"0"));
    EXPECT_NEAR(size, static_cast<long>(bytes / 1024), static_cast<long>(kInstalledFiles.size()));

    Win32Process installed({Utf8(exe), "--version"});
    EXPECT_EQ(installed.Wait(60s), 0);
    EXPECT_EQ(installed.Out(), "Klikomat " KLIKOMAT_VERSION "\r\n");
}

// A double-click on a saved program (the shell's open verb with the
// installer's command, here through Wine's start /unix) starts Klikomat with
// that program loaded, its name in any language.
TEST_F(Installer, OpeningAProgramFileStartsKlikomatWithItLoaded) {
    ASSERT_EQ(RunInstaller(kInstaller), 0);
    MergeTheUsersTypesAsWindowsDoes();
    TempDir dir;
    const std::string program = dir.File("Программа 程序.klk");
    testing::WriteBytes(program, testing::ProgramBytes({{1, 321, 123, 1, 5, 0}}));

    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    ASSERT_NE(unixName, nullptr) << "not under Wine";
    char* unixPath = unixName(Wide(program).c_str());
    ASSERT_NE(unixPath, nullptr);
    const std::string onUnix = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);

    Win32Process start({"start.exe", "/unix", onUnix});
    EXPECT_EQ(start.Wait(60s), 0) << start.Err();
    HWND window = testing::WaitForWindow(0, L"Klikomat " KLIKOMAT_VERSION);
    ASSERT_NE(window, nullptr) << "Klikomat did not open";
    EXPECT_TRUE(WaitFor([&] { return testing::TextOf(testing::Control(window, IDC_EVENT_X)) == "321"; }));
    EXPECT_EQ(testing::TextOf(testing::Control(window, IDC_EVENT_Y)), "123");
    EXPECT_EQ(testing::TextOf(testing::Control(window, IDC_EVENT_WAIT)), "5");

    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0) << "Klikomat did not close";
    CloseHandle(process);
}

// The uninstaller takes away each file, the folder, the Start menu entry and
// every key the installer made; the user's programs stay.
TEST_F(Installer, SilentUninstallLeavesNothingOfOurs) {
    TempDir documents;
    const std::string own = documents.File("mine.klk");
    testing::WriteBytes(own, testing::ProgramBytes({{1, 5, 5, 1, 1, 0}}));
    ASSERT_EQ(RunInstaller(kInstaller), 0);
    ASSERT_TRUE(fs::exists(DefaultFolder() / L"Uninstall.exe"));

    Uninstall();
    EXPECT_FALSE(fs::exists(DefaultFolder()));
    EXPECT_FALSE(fs::exists(StartMenuEntry()));
    for (const std::wstring& key : {kUninstallKey, kExtensionKey, kTypeKey}) {
        EXPECT_FALSE(KeyExists(key)) << Utf8(key);
    }
    EXPECT_EQ(testing::ReadBytes(own), testing::ProgramBytes({{1, 5, 5, 1, 1, 0}}));
}

// A newer version installed over an older one goes where the older one is
// (here a folder of the user's choosing), replaces its files and its entry in
// the installed programs, and its uninstaller removes all of it; a file of the
// user's in that folder, and a .klk type another program has taken since,
// stay.
TEST_F(Installer, ANewerVersionReplacesAnOlderOneWhereItIs) {
    TempDir dir;
    const fs::path chosen = testing::PathOf(dir.File("My Tools")) / L"Klikomat";
    ASSERT_EQ(RunInstaller(kOlderInstaller, L"/S /D=" + chosen.wstring()), 0);
    EXPECT_EQ(Value(kUninstallKey, L"DisplayVersion").value_or(L"(absent)"), L"0.9");
    ASSERT_TRUE(fs::exists(chosen / L"Klikomat.exe"));

    ASSERT_EQ(RunInstaller(kInstaller), 0);
    EXPECT_EQ(Value(kUninstallKey, L"DisplayVersion").value_or(L"(absent)"), L"" KLIKOMAT_VERSION);
    EXPECT_EQ(Value(kUninstallKey, L"InstallLocation").value_or(L"(absent)"), chosen.wstring());
    EXPECT_FALSE(fs::exists(DefaultFolder()));
    EXPECT_EQ(ShortcutTarget(StartMenuEntry()), (chosen / L"Klikomat.exe").wstring());
    EXPECT_EQ(Value(kTypeKey + L"\\shell\\open\\command").value_or(L"(absent)"),
              L'"' + (chosen / L"Klikomat.exe").wstring() + L"\" \"%1\"");
    Win32Process installed({Utf8((chosen / L"Klikomat.exe").wstring()), "--version"});
    EXPECT_EQ(installed.Wait(60s), 0);
    EXPECT_EQ(installed.Out(), "Klikomat " KLIKOMAT_VERSION "\r\n");

    const std::string own = Utf8((chosen / L"mine.klk").wstring());
    testing::WriteBytes(own, "kept");
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kExtensionKey.c_str(), nullptr, REG_SZ, L"Other.Program",
                              sizeof L"Other.Program"),
              ERROR_SUCCESS);
    Uninstall();
    for (const std::wstring& name : kInstalledFiles) EXPECT_FALSE(fs::exists(chosen / name)) << Utf8(name);
    EXPECT_EQ(testing::ReadBytes(own), "kept");
    EXPECT_EQ(Value(kExtensionKey).value_or(L"(absent)"), L"Other.Program");
    EXPECT_FALSE(KeyExists(kTypeKey));
    EXPECT_FALSE(fs::exists(StartMenuEntry()));
}

}  // namespace
}  // namespace klikomat
