// Prints the exit code that Windows reports for a running program of its Wine
// prefix, once the program has ended: how the Windows suite reads a viewer's end.
//
// Wine's server sends SIGKILL to a program's Unix process half a second after
// the program has exited as Windows sees it, if that process is still running
// the C library's exit (its libraries' destructors, Mesa's among them), so the
// Unix exit status can say "killed" of a program that exited with status 1.
// Windows keeps the code for whoever holds a handle to the process.
//
// quelvane_exit_code PROGRAM.exe: finds the one running process of that file
// name, prints "holding" once it holds it and "exit CODE" once it has ended;
// any failure goes to standard error, with exit status 2.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>

namespace {

int fail(const char* what, const char* program) {
    std::fprintf(stderr, "quelvane_exit_code: %s %s (error %lu)\n", what, program, GetLastError());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quelvane_exit_code PROGRAM.exe\n");
        return 2;
    }
    const char* program = argv[1];
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return fail("cannot list the processes to find", program);
    }
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    DWORD id = 0;
    int found = 0;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        if (lstrcmpiA(entry.szExeFile, program) == 0) {
            id = entry.th32ProcessID;
            ++found;
        }
    }
    CloseHandle(snapshot);
    if (found != 1) {
        std::fprintf(stderr, "quelvane_exit_code: %d running processes named %s, not one\n", found,
                     program);
        return 2;
    }
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (process == nullptr) {
        return fail("cannot open the process of", program);
    }
    std::printf("holding\n");
    std::fflush(stdout);
    DWORD code = 0;
    if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process, &code)) {
        return fail("cannot wait for the end of", program);
    }
    std::printf("exit %lu\n", code);
    std::fflush(stdout);
    return 0;
}
