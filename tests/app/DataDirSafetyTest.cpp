// The data directory is writable by whatever can write the home folder: a link, a hard link or
// a directory in place of a file the game writes must never be written through, and text from
// outside must not be able to forge or flood log lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../support/TestSupport.h"
#include "platform/core/log.h"
#include "platform/core/safe_file.h"

namespace fs = std::filesystem;
using namespace pf::test;

namespace {

const char* const kWrittenFiles[] = {"pinfish.log", "analytics.log", "notifications.tsv", "notifications.tsv.tmp",
                                     "settings.db", "settings.db-wal"};

// The real game, started plainly, with every file it writes made a link to a file outside.
TEST(DataDirSafety, LinksInPlaceOfEveryFileLeaveTheirTargetsUntouched) {
  TempDir dir("pf_links");
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  for (const char* name : kWrittenFiles) {
    const fs::path target = dir.path() / (std::string("target-") + name);
    WriteFile(target, std::string("outside file ") + name + "\n");
    fs::create_symlink(target, data / name);
  }
  RunResult r = RunPinfish("--headless --seconds 3 --data-dir " + data.string(), Stderr::Keep);
  EXPECT_EQ(r.code, 0) << r.out;
  for (const char* name : kWrittenFiles) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadFile(dir.path() / (std::string("target-") + name)), std::string("outside file ") + name + "\n");
    EXPECT_TRUE(fs::is_symlink(data / (std::string(name) + ".aside")));
    EXPECT_FALSE(fs::is_symlink(data / name));
  }
  const std::string log = ReadFile(data / "pinfish.log");
  EXPECT_NE(log.find("was a symbolic link; moved it to"), std::string::npos) << log;
  struct stat st{};
  ASSERT_EQ(stat((data / "settings.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((data / "pinfish.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A hard link to a file elsewhere and a directory in a file's place are set aside with a line.
TEST(DataDirSafety, HardLinksAndDirectoriesAreSetAsideWithALine) {
  pf::SetLogToStderr(false);
  pf::ClearLogHistory();
  TempDir dir("pf_hard");
  const std::string outside = dir / "outside.txt";
  WriteFile(outside, "keep me\n");
  fs::create_hard_link(outside, dir / "analytics.log");
  fs::create_directories(dir / "notifications.tsv");

  int fd = pf::SafeFile::OpenAppend(dir / "analytics.log");
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(pf::SafeFile::WriteAll(fd, "event\n"));
  close(fd);
  EXPECT_EQ(ReadFile(outside), "keep me\n");
  EXPECT_EQ(ReadFile(dir / "analytics.log"), "event\n");
  EXPECT_EQ(pf::SafeFile::OpenRead(dir / "notifications.tsv"), -1);
  EXPECT_TRUE(pf::SafeFile::Vet(dir / "notifications.tsv"));
  EXPECT_TRUE(fs::is_directory(dir / "notifications.tsv.aside"));
  const std::string& log = pf::LogHistory();
  EXPECT_NE(log.find("analytics.log was a file with other hard links"), std::string::npos) << log;
  EXPECT_NE(log.find("notifications.tsv is a directory; not reading it"), std::string::npos) << log;
  EXPECT_NE(log.find("notifications.tsv was a directory"), std::string::npos) << log;
  pf::SetLogToStderr(true);
}

TEST(DataDirSafety, LogLinesEscapeControlCharactersAndCapOutsideText) {
  pf::SetLogToStderr(false);
  pf::ClearLogHistory();
  pf::LogError("config: Version " + pf::Quoted("1.0\n[error] settings: moved the damaged file\r\x1b[2J"));
  pf::LogInfo("stored " + pf::Quoted(std::string(20'000'000, 'v')));
  pf::LogInfo(std::string(50'000, 'w'));
  const std::string& log = pf::LogHistory();
  EXPECT_EQ(log.find("error: config: Version \"1.0\\n[error] settings: moved the damaged file\\r\\x1b[2J\"\n"), 0u)
      << log;
  size_t lines = 0;
  for (char c : log) lines += c == '\n';
  EXPECT_EQ(lines, 3u);
  EXPECT_NE(log.find("(first 200 of 20000000 bytes)"), std::string::npos);
  EXPECT_NE(log.find("(50000 bytes in all)"), std::string::npos);
  EXPECT_LT(log.size(), 5000u);
  pf::SetLogToStderr(true);
}

}  // namespace
