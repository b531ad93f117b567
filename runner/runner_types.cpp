/*
 * Each function turns an enumerator into a Windows value or a printable name by using its number
 * as an index into a constant array. The entries must therefore keep the order of the enumerations
 * in the header, and a number past the end makes at() throw std::out_of_range.
 */
#include "runner/runner_types.h"

#include <array>

WORD ShowWindowValue(TShowWindow value) {
    static constexpr std::array<WORD, 12> values{
        SW_HIDE,           SW_MAXIMIZE,      SW_MINIMIZE,      SW_RESTORE,         SW_SHOW,
        SW_SHOWDEFAULT,    SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED, SW_SHOWMINNOACTIVE, SW_SHOWNA,
        SW_SHOWNOACTIVATE, SW_SHOWNORMAL};
    // swSHOWNA, for example, is 9 and picks the tenth entry, SW_SHOWNA.
    return values.at(value);
}

DWORD CreationFlagValue(TCreationFlag value) {
    static constexpr std::array<DWORD, 10> values{
        CREATE_DEFAULT_ERROR_MODE,  CREATE_NEW_CONSOLE,
        CREATE_NEW_PROCESS_GROUP,   CREATE_SEPARATE_WOW_VDM,
        CREATE_SHARED_WOW_VDM,      CREATE_SUSPENDED,
        CREATE_UNICODE_ENVIRONMENT, DEBUG_PROCESS,
        DEBUG_ONLY_THIS_PROCESS,    DETACHED_PROCESS};
    return values.at(value);
}

const char* RunStateName(TRunState state) {
    static constexpr std::array<const char*, 11> names{
        "rsStarting",        "rsStartFailed",   "rsCreatingPipes", "rsPipesFailed",
        "rsCreatingProcess", "rsProcessFailed", "rsRunning",       "rsRunFailed",
        "rsFinished",        "rsStopped",       "rsTimedOut"};
    return names.at(state);
}
