#pragma once
// Runs writer 0..processes-1 each in a forked process and the next threads writers each in a
// thread of this process, all at once. Returns how many writers failed (returned false).
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

inline int runWritersAtOnce(int processes, int threads, const std::function<bool(int)>& writer) {
    std::vector<pid_t> children;
    for (int w = 0; w < processes; ++w) {
        const pid_t pid = fork();
        if (pid == 0) _exit(writer(w) ? 0 : 1);
        children.push_back(pid);
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> pool;
    for (int w = processes; w < processes + threads; ++w)
        pool.emplace_back([&, w] { failures += writer(w) ? 0 : 1; });
    for (auto& t : pool) t.join();
    for (pid_t pid : children) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
    }
    return failures;
}
