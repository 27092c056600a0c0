// lorvane-cli --render: the screenshot command writes the drawn scene as PNG.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Handed to posix_spawn so that the child runs with the test's own environment. POSIX leaves
// declaring it to the program.
extern char** environ;
namespace fs = std::filesystem;

namespace {
struct CliRun {
    // The raw status from waitpid, to be read with the W... macros. It stays -1 when the spawn
    // fails; on Linux WIFEXITED(-1) is false, so that does not pass for a normal exit.
    int status = -1;
    std::vector<std::string> replies;
    std::string errors;
};

// Runs lorvane-cli with `args`, feeding it `input`; waits for it to end.
CliRun runCli(const std::vector<std::string>& args, const std::string& input, const fs::path& dir) {
    const char* cli = std::getenv("LV_CLI");
    if (!cli) throw std::runtime_error("LV_CLI is not set");
    const fs::path in = dir / "in.txt", out = dir / "out.txt", err = dir / "err.txt";
    // The temporary stream is closed at the end of this statement, so the input is completely
    // written before the child opens it.
    std::ofstream(in) << input;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Plain files stand in for pipes: the child meets the end of its input after the last command,
    // and long output cannot block it while the test waits.
    posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // argv points into these strings, so `store` must be complete before the pointers are taken
    // and must outlive the spawn.
    std::vector<std::string> store = {cli};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    CliRun r;
    // The output files are read only after this wait, when the child has finished writing.
    if (posix_spawn(&pid, cli, &fa, nullptr, argv.data(), environ) == 0) waitpid(pid, &r.status, 0);
    posix_spawn_file_actions_destroy(&fa);
    std::ifstream o(out);
    for (std::string line; std::getline(o, line);) r.replies.push_back(line);
    std::stringstream e;
    e << std::ifstream(err).rdbuf();
    r.errors = e.str();
    return r;
}
} // namespace

TEST(CliRender, ScreenshotWritesThePngAtTheScreenSize) {
    // The process id keeps test runs going on at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("lorvane-cli-render-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path png = dir / "shot.png";
    const std::string input = "{\"op\":\"step\",\"frames\":2}\n"
                              "{\"op\":\"screenshot\",\"file\":\"" +
                              png.string() +
                              "\"}\n"
                              "{\"op\":\"screenshot\",\"file\":\"" +
                              (dir / "no/such/folder/x.png").string() + "\"}\n";
    CliRun r = runCli({"--render", "--screen", "320x180"}, input, dir);
    // Exit code 2 together with a mention of --render is taken to mean that no drawing context
    // could be had, which skips the test; other failures go on to the checks below.
    if (WIFEXITED(r.status) && WEXITSTATUS(r.status) == 2 && r.errors.find("--render") != std::string::npos)
        GTEST_SKIP() << "no EGL surfaceless context here: " << r.errors;
    ASSERT_TRUE(WIFEXITED(r.status)) << r.errors;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.errors;
    // One reply for each command, in order, so index 1 is the good screenshot and index 2 the one
    // into a missing folder. That failure shows in its reply alone; the exit code is still 0.
    ASSERT_EQ(r.replies.size(), 3u) << r.errors;
    EXPECT_NE(r.replies[1].find("\"ok\":true"), std::string::npos) << r.replies[1];
    EXPECT_NE(r.replies[2].find("\"ok\":false"), std::string::npos) << r.replies[2];
    EXPECT_NE(r.replies[2].find("cannot write"), std::string::npos) << r.replies[2];
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so data[3] is the first
    // pixel's alpha.
    unsigned char* data = stbi_load(png.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    EXPECT_EQ(data[3], 255); // opaque
    stbi_image_free(data);
    fs::remove_all(dir);
}
