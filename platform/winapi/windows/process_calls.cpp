#include "platform/winapi/winapi.h"

#include "platform/winapi/windows/job_table.h"
#include "platform/winapi/windows/standard_handle_copies.h"

#include <mutex>
#include <vector>

using namespace quorpel::winapi;

namespace {

// Inheritable copies of a child's handles exist only while that child is being created; other
// runs create theirs under the same lock, so no child ever sees another's.
std::mutex creationLock;

// Limits inheritance to the given handles, where the system honours the list.
class HandleListAttribute {
public:
    explicit HandleListAttribute(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        initialised_ = true;
        if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                      handles_.size() * sizeof(HANDLE), nullptr, nullptr))
            list_ = list;
    }
    ~HandleListAttribute() {
        if (initialised_)
            DeleteProcThreadAttributeList(
                reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()));
    }
    HandleListAttribute(const HandleListAttribute&) = delete;
    HandleListAttribute& operator=(const HandleListAttribute&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
    bool initialised_ = false;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// Kills what runs in the job when its last handle goes: that of a process that died holding it.
void KillOnClose(HANDLE job, bool kill) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    if (kill) limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
}

// Puts a new suspended child into a job of its own and lets it run unless the caller asked for
// it suspended. Without a job (a system that refuses nested jobs) ending it ends the child only.
void PlaceInJob(const PROCESS_INFORMATION& process, DWORD creationFlags, bool endsWithCaller) {
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (job != nullptr && endsWithCaller) KillOnClose(job, true);
    if (job != nullptr && AssignProcessToJobObject(job, process.hProcess)) {
        RememberJob(process.hProcess, job);
    } else if (job != nullptr) {
        ::CloseHandle(job);
    }
    if ((creationFlags & CREATE_SUSPENDED) == 0) ResumeThread(process.hThread);
}

// Creates the child; returns the error of the call that failed, or ERROR_SUCCESS. The clean-up of
// the copies and of the attribute list must not hide that error, so it is returned, not left.
DWORD CreateSuspendedChild(LPCSTR applicationName, LPSTR commandLine,
                           LPSECURITY_ATTRIBUTES processAttributes,
                           LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                           DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                           const STARTUPINFOA& startupInfo,
                           LPPROCESS_INFORMATION processInformation) {
    STARTUPINFOEXA startup{};
    startup.StartupInfo = startupInfo;
    startup.StartupInfo.cb = sizeof(startup);
    // The C runtime's descriptor table of our own start is not the child's.
    startup.StartupInfo.cbReserved2 = 0;
    startup.StartupInfo.lpReserved2 = nullptr;

    std::lock_guard guard(creationLock);
    const bool passHandles = inheritHandles && (startupInfo.dwFlags & STARTF_USESTDHANDLES) != 0;
    StandardHandleCopies copies(passHandles ? &startupInfo : nullptr);
    if (!copies.Valid()) return GetLastError();
    DWORD flags = creationFlags | CREATE_SUSPENDED;
    BOOL inherit = FALSE;
    HandleListAttribute handleList(copies.Distinct());
    if (!copies.Distinct().empty()) {
        copies.Apply(startup.StartupInfo);
        inherit = TRUE;
        if (handleList.List() != nullptr) {
            startup.lpAttributeList = handleList.List();
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        }
    }
    if (!::CreateProcessA(applicationName, commandLine, processAttributes, threadAttributes,
                          inherit, flags, environment, currentDirectory, &startup.StartupInfo,
                          processInformation))
        return GetLastError();
    return ERROR_SUCCESS;
}

} // namespace

BOOL CreateProcessInJob(LPCSTR applicationName, LPSTR commandLine,
                        LPSECURITY_ATTRIBUTES processAttributes,
                        LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                        DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                        LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInformation,
                        BOOL endsWithCaller) {
    if (startupInfo == nullptr || processInformation == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD error = CreateSuspendedChild(applicationName, commandLine, processAttributes,
                                       threadAttributes, inheritHandles, creationFlags, environment,
                                       currentDirectory, *startupInfo, processInformation);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    PlaceInJob(*processInformation, creationFlags, endsWithCaller != FALSE);
    return TRUE;
}

BOOL TerminateProcessTree(HANDLE process, UINT exitCode) {
    if (HANDLE job = JobOf(process)) return TerminateJobObject(job, exitCode);
    return ::TerminateProcess(process, exitCode);
}

BOOL CloseProcessHandle(HANDLE process) {
    // A run that closes the job is done with the child: what the child left running in it (a
    // late writer) goes on, as it would on POSIX.
    if (HANDLE job = ForgetJob(process)) {
        KillOnClose(job, false);
        ::CloseHandle(job);
    }
    return ::CloseHandle(process);
}
