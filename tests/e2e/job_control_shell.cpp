// What a job-control shell does for one job, for the tests that stop the
// program with Ctrl-Z: runs the program given as its argument in a process
// group of its own, in the terminal's foreground, and waits for it to end,
// whether it is stopped and continued meanwhile or not. The program's group
// then has a parent outside it in the same session, as under a shell, so the
// system acts on its job-control stops instead of dropping them; and it stays
// in the foreground, so that a SIGCONT from the test lets it read on.
// Each time the program stops, it writes what a shell would, over the screen:
// the window cleared and a line saying the job stopped, so that a test sees
// whether the program draws its screen again once continued.
// Exits with the program's status, 128 + the signal when one ended it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: job_control_shell PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  const pid_t child = ::fork();
  if (child < 0) return 127;
  if (child == 0) {
    ::setpgid(0, 0);
    // Taking the terminal from outside its foreground group would stop us.
    ::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    ::execv(argv[1], argv + 1);
    ::_exit(127);
  }
  ::setpgid(child, child);
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(child, &status, WUNTRACED);
    if (r == child && WIFSTOPPED(status)) {
      static constexpr char stopped[] = "\x1b[H\x1b[2J[1]+  Stopped\r\n$ ";
      static_cast<void>(::write(STDOUT_FILENO, stopped, sizeof stopped - 1));
      continue;
    }
    if (r == child) break;
    if (r < 0 && errno != EINTR) return 127;
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}
