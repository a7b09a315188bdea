/*
 * Starts child processes from a program name and an argument list, without a shell. run_captured
 * collects standard output, discards standard error and waits for the end, while spawn_detached
 * returns once the child has started. Windows needs the arguments quoted into one command line,
 * and the other systems take them as an array, so each function exists in two forms. When
 * capturing, the parent closes its own write end, reads until the pipe ends and only then waits;
 * another order could block forever.
 */
#include "platform_utils/process.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "errors/errors.h"
#include "platform_utils/unique_fd.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace raze::platform_utils {

namespace {

// An argument with a NUL in it would reach the child cut short, naming some
// other file, so such a call starts nothing.
bool passable(const std::string& program, const std::vector<std::string>& args)
{
    auto has_nul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
    return !has_nul(program) && std::none_of(args.begin(), args.end(), has_nul);
}

}  // namespace

#ifdef _WIN32

namespace {

// Quotes one argument so that the C runtime's parser gives it back unchanged.
std::wstring quote_argument(const std::wstring& arg)
{
    // An argument without blanks or quotes goes through as it is; an empty one must be quoted, or
    // it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return arg;
    }
    std::wstring quoted = L"\"";
    for (auto it = arg.begin();; ++it) {
        // Backslashes are counted in runs, because the parser treats them specially only when a
        // double quote follows.
        std::size_t backslashes = 0;
        while (it != arg.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == arg.end()) {
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            // Doubles the run and adds one backslash for the quote itself, so one backslash before
            // a quote becomes three.
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        quoted.push_back(*it);
    }
    quoted.push_back(L'"');
    return quoted;
}

std::wstring widen(const std::string& text)
{
    // The first call only measures and the second converts. The length is passed explicitly, so no
    // terminating NUL is counted, and empty text gives an empty result.
    int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::wstring command_line(const std::string& program, const std::vector<std::string>& args)
{
    // The program must come first, since CreateProcessW gets no separate application name and
    // takes it from the start of the line.
    std::wstring line = quote_argument(widen(program));
    for (const auto& arg : args) {
        line += L' ' + quote_argument(widen(arg));
    }
    return line;
}

}  // namespace

ProcessResult run_captured(const std::string& program, const std::vector<std::string>& args)
{
    if (!passable(program, args)) {
        throw IoError("Could not start " + program + ": an argument contains a NUL character.");
    }
    // Makes the pipe and the null device inheritable, without which the child could not use them
    // as its standard handles.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
        throw IoError("Could not create a pipe for " + program + ".");
    }
    // The child must not inherit the read end: with a copy of its own, its writes would not fail
    // after this process closed the pipe.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    HANDLE null_device =
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = null_device;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it needs a modifiable buffer.
    std::wstring line = command_line(program, args);
    BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                  nullptr, nullptr, &startup, &info);
    // The pipe ends only when no write handle is left, so this copy must go before the reading
    // starts. Closing it ahead of the test for failure covers both outcomes.
    CloseHandle(write_end);
    CloseHandle(null_device);
    if (!started) {
        CloseHandle(read_end);
        throw IoError("Could not start " + program + ".");
    }
    ProcessResult result;
    char buffer[65536];
    DWORD got = 0;
    // ReadFile fails with a broken pipe once the last writer is gone, which is the normal end of
    // this loop. Waiting first could hang, as a child facing a full pipe never exits.
    while (ReadFile(read_end, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        result.standard_output.append(buffer, got);
    }
    CloseHandle(read_end);
    WaitForSingleObject(info.hProcess, INFINITE);
    // Stays 1, a failure, if the exit code cannot be read.
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    result.exit_code = static_cast<int>(code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return result;
}

bool spawn_detached(const std::string& program, const std::vector<std::string>& args)
{
    if (!passable(program, args)) {
        return false;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::wstring line = command_line(program, args);
    // No handles are inherited here, so the child does not keep files or pipes of this process
    // open.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        return false;
    }
    // Closing the handles does not stop the child; it only gives up this process's hold on it.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

#else

namespace {

// The pointers refer to the caller's strings, so `program` and `args` must outlive the array. The
// null at the end marks its length, and the casts are only for the parameter type of posix_spawnp.
std::vector<char*> argv_for(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

// Owns the file actions of one posix_spawn call.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    // A copy would destroy the same file actions twice.
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// The child's wait status, or nothing when it cannot be had (for instance
// when SIGCHLD is ignored and the child was reaped already).
std::optional<int> wait_for(pid_t pid)
{
    int status = 0;
    // A signal may interrupt the wait without the child having ended, so EINTR tries again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    return status;
}

}  // namespace

ProcessResult run_captured(const std::string& program, const std::vector<std::string>& args)
{
    if (!passable(program, args)) {
        throw IoError("Could not start " + program + ": an argument contains a NUL character.");
    }
    int ends[2];
    // Close-on-exec keeps both original descriptors out of the child; the duplicate made on its
    // standard output does not carry the flag and stays open.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw IoError("Could not create a pipe for " + program + ": " + std::strerror(errno));
    }
    UniqueFd read_end(ends[0]);
    UniqueFd write_end(ends[1]);

    SpawnActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto argv = argv_for(program, args);
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns the error number directly, so the message below uses
    // `error` and not errno.
    int error = ::posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
    // While this process held a write end, read would never report the end of the output.
    write_end.reset();
    if (error != 0) {
        throw IoError("Could not start " + program + ": " + std::strerror(error));
    }

    // Read to the end before waiting, so a child with large output never
    // blocks on a full pipe. On any failure the read end is closed first, so
    // a child still writing ends instead of blocking the wait.
    ProcessResult result;
    try {
        char buffer[65536];
        for (;;) {
            ssize_t got = ::read(read_end.get(), buffer, sizeof(buffer));
            if (got > 0) {
                result.standard_output.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0) {
                break;
            } else if (errno != EINTR) {
                throw IoError("Could not read the output of " + program + ": " +
                              std::strerror(errno));
            }
        }
    } catch (...) {
        read_end.reset();
        // Collects the child even when reading failed or memory ran out in append, so that no
        // zombie remains.
        wait_for(pid);
        throw;
    }
    auto status = wait_for(pid);
    if (!status) {
        throw IoError("Could not learn how " + program + " ended: " + std::strerror(errno));
    }
    result.signalled = WIFSIGNALED(*status);
    // -1 marks a child that did not exit by itself; it cannot be confused with a real code, which
    // lies between 0 and 255.
    result.exit_code = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    return result;
}

bool spawn_detached(const std::string& program, const std::vector<std::string>& args)
{
    if (!passable(program, args)) {
        return false;
    }
    auto argv = argv_for(program, args);
    pid_t pid = 0;
    // Without file actions the child shares the standard streams of this process.
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    // Someone has to wait for the child or it stays a zombie, so a background thread does. It
    // copies `pid`, because this function returns before the child ends.
    std::thread([pid] { wait_for(pid); }).detach();
    return true;
}

#endif

}  // namespace raze::platform_utils
