// The operating-system services ffhost needs beyond the C++ library: child processes with one
// pipe (ffmpeg and ffprobe), program lookup on the PATH, terminal detection and the process
// environment. Each platform implements this header in its own file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ffhost {

// True when the stream is an interactive terminal.
bool IsTerminal(std::FILE* stream);

// The width in characters of the terminal the stream shows on; 0 when it is none or unknown.
int TerminalColumns(std::FILE* stream);

// From now on Ctrl-C (and Ctrl-Break on Windows) only raises a flag, so a render can stop at the
// end of a frame and finish its files. Child processes do not see the key: they run in process
// groups of their own and are ended by ffhost.
void CatchInterrupt();
bool InterruptRequested();

// Sets a variable in this process's environment, for libraries loaded afterwards.
bool SetEnvironment(const std::string& name, const std::string& value);
bool UnsetEnvironment(const std::string& name);

// CPU seconds used by every thread of this process so far (a software GL driver's worker threads
// included), from any fixed origin.
double ProcessCpuSeconds();

// The full path of an executable found on the PATH, or empty.
std::string FindProgram(const std::string& name);

// The full path of the running ffhost itself, or empty.
std::string OwnExecutablePath();

// While alive, whatever the process writes to its standard output (a plug-in's compile
// messages, say) goes to standard error, keeping standard output for results such as JSON.
class StandardOutputToError {
public:
    StandardOutputToError();
    ~StandardOutputToError();
    StandardOutputToError(const StandardOutputToError&) = delete;
    StandardOutputToError& operator=(const StandardOutputToError&) = delete;

private:
    int saved_;
};

// A child process with a pipe to its standard input or from its standard output. Unless asked
// otherwise its standard error stays ours, so its own messages reach the user.
class ChildProcess {
public:
    // FromChildWithErrors also sends the child's standard error down the pipe.
    enum class Direction { ToChild, FromChild, FromChildWithErrors };
    struct Impl;

    // Starts `argv[0]` (looked up on the PATH) with the remaining arguments passed as they are,
    // without a shell. With `errorFile`, the child's standard error goes to that file (made or
    // emptied) unless the direction sends it down the pipe. Null, with the reason, when it
    // cannot start.
    static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv, Direction direction,
                                               std::string* error, const std::string& errorFile = {});

    explicit ChildProcess(std::unique_ptr<Impl> impl);
    ~ChildProcess();  // closes the pipe and waits for the child if Finish was not called
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes all bytes; false when the child has gone (its pipe is closed).
    bool Write(const void* data, std::size_t bytes);

    // Reads up to `bytes`, waiting until that many arrived or the child closed its output;
    // returns how many were read.
    std::size_t Read(void* data, std::size_t bytes);

    // Closes the pipe, waits for the child and returns its exit code (-1 when it did not exit
    // normally). Later calls return the same code.
    int Finish();

    // Ends the child at once, without letting it complain about a closed pipe, and waits for it.
    void Stop();

    // Ends the child at once without waiting for it: safe while another thread is in Read, which
    // then sees the pipe close.
    void Kill();

    // Sends the child what Ctrl-C sends (Ctrl-Break on Windows); false when it cannot.
    bool Interrupt();

    // The operating system's number for the child process.
    long Id() const;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ffhost
