/*
 * Checks a key-value store kept in a text file, with one entry per line, a tab between key and
 * value, and backslash escapes. load() returns an empty string on success and the error otherwise;
 * set() writes the file at once and reports whether that worked. The tests reopen the file with a
 * second store, feed it malformed content and make a write fail. Each test works in its own
 * temporary directory, named after it.
 */
#include "driver/file_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace lv;
namespace fs = std::filesystem;

namespace {

class FileStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir =
            fs::temp_directory_path() /
            ("lv-file-store-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left, since the tests rely on starting without a
        // store file.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "store.txt").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string read() const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
    std::string file;
};

} // namespace

TEST_F(FileStoreTest, ValuesSurviveAReload) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"Last Feedback", "12/29/2026"},
        {"tabs\tand\\slashes", "a\tb\\c"},
        {"lines", "one\ntwo\r\nthree"},
        {"", "empty key"},
        {"empty value", ""},
        {"unicode \xc3\xa9", "\xe2\x9c\x93"},
    };
    {
        FileStore s(file);
        // The file does not exist yet, which counts as an empty store and not as an error.
        ASSERT_EQ(s.load(), "");
        EXPECT_EQ(s.get("Last Feedback"), std::nullopt);
        for (auto& [k, v] : entries) ASSERT_TRUE(s.set(k, v));
        ASSERT_TRUE(s.set("Last Feedback", "01/01/2027")); // overwrite
    }
    FileStore again(file);
    ASSERT_EQ(again.load(), "");
    for (auto& [k, v] : entries) {
        if (k == "Last Feedback") continue;
        EXPECT_EQ(again.get(k), v) << k;
    }
    EXPECT_EQ(again.get("Last Feedback"), "01/01/2027");
    EXPECT_FALSE(fs::exists(file + ".tmp")) << "the temporary file is renamed over the store";
}

TEST_F(FileStoreTest, MalformedFilesAreRefusedAndLeaveTheStoreEmpty) {
    struct Case {
        std::string content;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"key without tab\n", "malformed at line 1"},
        {"a\t1\nb\t2\tthird\n", "malformed at line 2"},
        {"a\tbad escape \\q\n", "malformed at line 1"},
        {"a\ttrailing backslash\\\n", "malformed at line 1"},
    };
    for (auto& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        FileStore s(file);
        std::string err = s.load();
        EXPECT_NE(err.find(c.error), std::string::npos) << c.content << " -> " << err;
        EXPECT_NE(err.find(file), std::string::npos) << "the error names the file";
        // In the second case the first line is valid and holds "a", yet it must not remain:
        // loading takes the whole file or nothing.
        EXPECT_EQ(s.get("a"), std::nullopt);
    }
    FileStore s(dir.string());
    EXPECT_NE(s.load().find("is a directory"), std::string::npos);
}

TEST_F(FileStoreTest, AFailedWriteKeepsTheOldValue) {
    FileStore s(file);
    ASSERT_TRUE(s.set("k", "old"));
    // The temporary file cannot be made where a directory of that name stands.
    fs::create_directories(file + ".tmp");
    EXPECT_FALSE(s.set("k", "new"));
    EXPECT_EQ(s.get("k"), "old");
    fs::remove_all(file + ".tmp");
    // Reads the raw bytes, as get() alone would not show that the file kept the old value too.
    EXPECT_EQ(read(), "k\told\n");
}
