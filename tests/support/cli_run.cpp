/*
 * Runs the program in a forked child whose standard streams are files in a temporary folder, waits
 * for it to end and reads the two output files back. Because the streams are files and not pipes,
 * the parent can wait first and read afterwards, however much the child prints.
 */
#include "cli_run.h"

#include "temp_folder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hx::test {

CliResult RunCli(const std::vector<std::string>& args, const std::string& cwd,
                 const std::string& stdinText) {
    TempFolder io;
    std::string in = io.File("in"), out = io.File("out"), err = io.File("err");
    WriteFile(in, stdinText);
    WriteFile(out, "");
    WriteFile(err, "");
    std::vector<char*> argv;
    std::string program = HARMOLITH_CLI;
    argv.push_back(program.data());
    // execv takes char pointers, so argv points into this copy, which must stay unchanged until
    // the call.
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    CliResult result;
    pid_t pid = fork();
    if (pid == 0) {
        int fi = open(in.c_str(), O_RDONLY);
        int fo = open(out.c_str(), O_WRONLY | O_TRUNC);
        int fe = open(err.c_str(), O_WRONLY | O_TRUNC);
        if (fi < 0 || fo < 0 || fe < 0) _exit(127);
        dup2(fi, 0);
        dup2(fo, 1);
        dup2(fe, 2);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
        // Signal 9, for example, gives 137.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
}

} // namespace hx::test
