// lorvane-cli as a process: one JSON line in, one flushed JSON line out; exit statuses.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using nlohmann::json;

namespace {

// The built lorvane-cli with pipes on its standard input, output and error.
class CliProcess {
  public:
    explicit CliProcess(const std::vector<std::string>& args) {
        const char* cli = std::getenv("LV_CLI");
        if (!cli) throw std::runtime_error("LV_CLI is not set");
        std::signal(SIGPIPE, SIG_IGN); // a write after the program ended fails instead
        int in[2], out[2], err[2];
        if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            posix_spawn_file_actions_addclose(&fa, fd);
        std::vector<std::string> argvStore = {cli};
        argvStore.insert(argvStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argvStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&pid_, cli, &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
        if (rc != 0) throw std::runtime_error("cannot start " + std::string(cli));
    }
    ~CliProcess() {
        closeInput();
        if (pid_ > 0) wait();
        close(out_);
        close(err_);
    }

    // False when the program no longer reads its input.
    bool write(const std::string& text) {
        size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::write(in_, text.data() + done, text.size() - done);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }
    void closeInput() {
        if (in_ >= 0) close(in_);
        in_ = -1;
    }
    // The next line of standard output, waiting at most `seconds`; nullopt at its end or timeout.
    std::optional<std::string> readLine(double seconds = 20) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0) return std::nullopt;
            char chunk[4096];
            ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, size_t(n));
        }
    }
    json ask(const std::string& line) {
        if (!write(line + "\n")) throw std::runtime_error("lorvane-cli does not read " + line);
        auto reply = readLine();
        if (!reply) throw std::runtime_error("no reply to " + line);
        return json::parse(*reply);
    }
    // Waits for the exit; returns the exit status, or -1 when it did not exit normally.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string restOfOutput() {
        std::string s = buffer_;
        char chunk[4096];
        ssize_t n;
        while ((n = read(out_, chunk, sizeof chunk)) > 0) s.append(chunk, size_t(n));
        buffer_.clear();
        return s;
    }
    std::string errorOutput() {
        std::string s;
        char chunk[4096];
        ssize_t n;
        while ((n = read(err_, chunk, sizeof chunk)) > 0) s.append(chunk, size_t(n));
        return s;
    }

  private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string buffer_;
};

} // namespace

TEST(CliTransport, OneReplyLinePerCommandLineUntilQuit) {
    CliProcess cli({"--screen", "1081x1920", "--seed", "3"});
    // Each reply arrives before the next command is written: replies are flushed at once.
    json state = cli.ask(R"({"op":"state"})");
    EXPECT_EQ(state["ok"], true);
    EXPECT_EQ(state["frame"], 0);
    json bad = cli.ask(R"({"op":"step",)");
    EXPECT_EQ(bad["ok"], false);
    EXPECT_NE(bad["error"].get<std::string>().find("malformed JSON"), std::string::npos);
    EXPECT_EQ(cli.ask("")["ok"], false);
    EXPECT_EQ(cli.ask(R"({"op":"fly"})")["error"], "unknown op \"fly\"");
    // A line of 3 MB is read to its end but not kept: one refusal, and the next line is read.
    json huge = cli.ask("{\"op\":\"find\",\"name\":\"" + std::string(3 << 20, 'n') + "\"}");
    EXPECT_EQ(huge["ok"], false);
    EXPECT_NE(huge["error"].get<std::string>().find("at most 1048576 bytes"), std::string::npos);
    json step = cli.ask(R"({"op":"step","frames":3})");
    EXPECT_EQ(step["ok"], true);
    EXPECT_EQ(step["frame"], 3);
    EXPECT_EQ(cli.ask(R"({"op":"quit"})"), json({{"ok", true}}));
    // What follows quit is not read.
    cli.write("{\"op\":\"state\"}\n");
    EXPECT_EQ(cli.wait(), 0);
    EXPECT_EQ(cli.restOfOutput(), "");
}

TEST(CliTransport, EndOfInputEndsWithStatusZero) {
    CliProcess cli({});
    cli.write("{\"op\":\"step\"}\n{\"op\":\"kv\",\"key\":\"x\"}"); // the last line has no newline
    cli.closeInput();
    std::vector<json> replies;
    while (auto line = cli.readLine()) replies.push_back(json::parse(*line));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0]["frame"], 1);
    EXPECT_EQ(replies[1], json({{"ok", true}, {"value", nullptr}}));
    EXPECT_EQ(cli.wait(), 0);
}

TEST(CliTransport, BadFlagsExitWithStatusTwo) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--screen", "wide"}, std::vector<std::string>{"--platform", "beos"},
          std::vector<std::string>{"--frobnicate"}}) {
        CliProcess cli(args);
        cli.closeInput();
        EXPECT_EQ(cli.wait(), 2) << args[0];
        EXPECT_EQ(cli.restOfOutput(), "") << "nothing but replies goes to standard output";
        EXPECT_NE(cli.errorOutput().find("lorvane-cli: "), std::string::npos) << args[0];
    }
}

TEST(CliTransport, KeyValueFileOutlivesTheProcess) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("lv-cli-kv-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string file = (dir / "store.txt").string();
    {
        CliProcess cli({"--kv", file});
        EXPECT_EQ(cli.ask(R"({"op":"kv.set","key":"Last Feedback","value":"12/29/2026"})")["ok"], true);
        cli.closeInput();
        EXPECT_EQ(cli.wait(), 0);
    }
    {
        CliProcess cli({"--kv", file});
        EXPECT_EQ(cli.ask(R"({"op":"kv","key":"Last Feedback"})")["value"], "12/29/2026");
    }
    fs::remove_all(dir);
}
