#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <span>

#include "doc/doc_cells.h"
#include "doc/doc_root.h"
#include "doc/doc_sheets.h"
#include "persist/unreadable_workbook.h"
#include "persist/workbook_file_merge.h"
#include "persist/workbook_load.h"
#include "persist/workbook_save.h"
#include "persist_fixture.h"
#include "runtime/crdt/save_form.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using zarn::crdt::Document;
using zarn::crdt::ObjId;

std::uint32_t pid() {
  return static_cast<std::uint32_t>(::getpid());
}

Document sample_document(int cells) {
  Document doc;
  for (int i = 0; i < cells; ++i) {
    EXPECT_TRUE(doc.put(ObjId::root(), fmt::format("{},0", i), std::string("value")));
    doc.commit();
  }
  return doc;
}

class WorkbookFileTest : public testing::TempDirTest {
 protected:
  fs::path workbook() const { return root_ / "zarn" / "quillo" / "workbook.automerge"; }

  // Runs a worker body on this thread and takes its one message.
  // Whatever stands at the path counts as this process's own file, so nothing is merged.
  static PersistenceResult::Saved save(fs::path path, Document doc, std::uint64_t generation,
                                       std::size_t max_bytes = kMaxWorkbookFileBytes) {
    auto channel = zarn::base::one_shot_channel<PersistenceResult>();
    Heads heads = doc.heads();
    auto seen = workbook_file_identity(path);
    run_workbook_save_job(WorkbookSaveJob{std::move(channel.sender), std::move(path),
                                          doc.snapshot(), std::move(heads), generation, max_bytes,
                                          seen});
    auto got = channel.receiver.try_receive();
    auto* result = std::get_if<PersistenceResult>(&got);
    EXPECT_TRUE(result);
    EXPECT_TRUE(std::holds_alternative<zarn::base::Disconnected>(channel.receiver.try_receive()));
    return std::get<PersistenceResult::Saved>(std::move(result->message));
  }
  // The same, for a process that last read or wrote the file `seen`.
  static PersistenceResult::Saved save_over(fs::path path, Document doc, std::uint64_t generation,
                                            std::optional<WorkbookFileIdentity> seen) {
    auto channel = zarn::base::one_shot_channel<PersistenceResult>();
    Heads heads = doc.heads();
    WorkbookSaveJob job{std::move(channel.sender), std::move(path), doc.snapshot(),
                        std::move(heads), generation};
    job.file_seen = seen;
    run_workbook_save_job(std::move(job));
    auto got = channel.receiver.try_receive();
    auto* result = std::get_if<PersistenceResult>(&got);
    EXPECT_TRUE(result);
    return std::get<PersistenceResult::Saved>(std::move(result->message));
  }
  static PersistenceResult::Loaded load(fs::path path, std::uint64_t generation) {
    auto channel = zarn::base::one_shot_channel<PersistenceResult>();
    run_workbook_load_job(WorkbookLoadJob{std::move(channel.sender), std::move(path), generation});
    auto got = channel.receiver.try_receive();
    auto* result = std::get_if<PersistenceResult>(&got);
    EXPECT_TRUE(result);
    EXPECT_TRUE(std::holds_alternative<zarn::base::Disconnected>(channel.receiver.try_receive()));
    return std::get<PersistenceResult::Loaded>(std::move(result->message));
  }
  static const LoadFailure& failure_of(const PersistenceResult::Loaded& loaded) {
    static const LoadFailure none{"(not a failure)", std::unexpected(std::string("-"))};
    const auto* failure = std::get_if<LoadFailure>(&loaded.result);
    EXPECT_TRUE(failure);
    return failure ? *failure : none;
  }
};

TEST_F(WorkbookFileTest, SaveCreatesDirectoriesAndLoadRestoresContentsAndHeads) {
  Document doc = sample_document(3);
  const Heads heads = doc.heads();
  Document fork = doc.fork();

  auto saved = save(workbook(), std::move(fork), 7);
  ASSERT_TRUE(saved.result) << saved.result.error();
  EXPECT_EQ(saved.heads, heads);
  EXPECT_EQ(saved.generation, 7u);
  EXPECT_EQ(names(workbook().parent_path()),
            (std::vector<std::string>{".workbook.automerge.lock", "workbook.automerge"}));

  auto loaded = load(workbook(), 8);
  EXPECT_EQ(loaded.generation, 8u);
  auto* workbook_read = std::get_if<LoadedWorkbook>(&loaded.result);
  ASSERT_TRUE(workbook_read);
  EXPECT_EQ(workbook_read->heads, heads);
  EXPECT_EQ(workbook_read->document.heads(), heads);
  EXPECT_EQ(workbook_read->document.keys(ObjId::root()),
            (std::vector<std::string>{"0,0", "1,0", "2,0"}));

  // A later save replaces the file; the loaded history merges back without conflict.
  Document more = sample_document(1);
  ASSERT_TRUE(more.merge(workbook_read->document));
  ASSERT_TRUE(save(workbook(), more.fork(), 9).result);
  auto again = load(workbook(), 10);
  ASSERT_TRUE(std::holds_alternative<LoadedWorkbook>(again.result));
  EXPECT_EQ(std::get<LoadedWorkbook>(again.result).heads, more.heads());
}

TEST_F(WorkbookFileTest, EmptyDocumentRoundTripsWithEmptyHeads) {
  ASSERT_TRUE(save(workbook(), Document(), 1).result);
  auto loaded = load(workbook(), 2);
  ASSERT_TRUE(std::holds_alternative<LoadedWorkbook>(loaded.result));
  EXPECT_TRUE(std::get<LoadedWorkbook>(loaded.result).heads.empty());
}

TEST_F(WorkbookFileTest, StaleTemporaryWithTheSameNameIsReplaced) {
  const fs::path dir = workbook().parent_path();
  fs::create_directories(dir);
  const fs::path temp = workbook_temp_path(dir, pid(), 4);
  EXPECT_EQ(temp.filename().string(), fmt::format(".workbook.automerge-{}-4.tmp", pid()));
  write(temp, "left over by a crash");

  ASSERT_TRUE(save(workbook(), sample_document(1), 4).result);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(names(dir),
            (std::vector<std::string>{".workbook.automerge.lock", "workbook.automerge"}));
}

TEST_F(WorkbookFileTest, FailedSavesKeepThePreviousFileAndLeaveNoTemporary) {
  // The workbook path is a directory: the rename fails after the temporary was written.
  const fs::path taken = root_ / "taken";
  fs::create_directories(taken / "inner");
  auto rename_failed = save(taken, sample_document(1), 3);
  ASSERT_FALSE(rename_failed.result);
  EXPECT_EQ(rename_failed.result.error(), "Is a directory");
  EXPECT_EQ(names(root_), (std::vector<std::string>{".taken.lock", "taken"}));

  // The data directory is a file: creating the directories fails with the system's text alone.
  write(root_ / "file", "not a directory");
  auto mkdir_failed = save(root_ / "file" / "quillo" / "workbook.automerge", sample_document(1), 4);
  ASSERT_FALSE(mkdir_failed.result);
  EXPECT_EQ(mkdir_failed.result.error(), "Not a directory");
  EXPECT_EQ(read(root_ / "file"), "not a directory");

  auto no_parent = save(fs::path(), sample_document(1), 5);
  EXPECT_EQ(no_parent.result.error(), "workbook path has no parent directory");
}

TEST_F(WorkbookFileTest, SaveOverTheLimitFailsAndKeepsThePreviousFile) {
  ASSERT_TRUE(save(workbook(), sample_document(1), 1).result);
  const std::string previous = read(workbook());

  Document grown = sample_document(200);
  // The limit holds for the file and for its decompressed body; the body is the larger here.
  const auto form = grown.fork().save();
  std::size_t size = 0;
  for (int i = 0; i < 4; ++i) size |= std::size_t{form[13 + i]} << (8 * i);
  ASSERT_GT(size, form.size());
  // The limit is inclusive: a document of exactly that size still saves.
  ASSERT_TRUE(save(root_ / "exact" / "workbook.automerge", grown.fork(), 2, size).result);

  auto refused = save(workbook(), grown.fork(), 3, size - 1);
  ASSERT_FALSE(refused.result);
  EXPECT_EQ(refused.result.error(),
            fmt::format("the workbook is too large ({} bytes, about 1 MiB; a workbook file holds "
                        "at most {} bytes)",
                        size, size - 1));
  EXPECT_EQ(read(workbook()), previous);
  EXPECT_EQ(names(workbook().parent_path()),
            (std::vector<std::string>{".workbook.automerge.lock", "workbook.automerge"}));
}

TEST_F(WorkbookFileTest, WhatCompressesToAlmostNothingLoadsBack) {
  // A paste of 64 lines of 32,768 equal characters among typed cells: two megabytes of text in
  // a file of a few hundred bytes, which the loader once refused by its compression ratio.
  Document doc = sample_document(3);
  for (int i = 0; i < 64; ++i) {
    ASSERT_TRUE(doc.put(ObjId::root(), fmt::format("0,{}", i + 1), std::string(32'768, 'x')));
  }
  doc.commit();
  const Heads heads = doc.heads();
  ASSERT_TRUE(save(workbook(), std::move(doc), 1).result);
  ASSERT_LT(fs::file_size(workbook()), 4096u);

  auto loaded = load(workbook(), 2);
  auto* workbook_loaded = std::get_if<LoadedWorkbook>(&loaded.result);
  ASSERT_TRUE(workbook_loaded) << failure_of(loaded).message;
  EXPECT_EQ(workbook_loaded->heads, heads);
  EXPECT_EQ(workbook_loaded->document.get(ObjId::root(), "0,64"),
            zarn::crdt::Value(std::string(32'768, 'x')));
  EXPECT_EQ(workbook_loaded->document.get(ObjId::root(), "2,0"),
            zarn::crdt::Value(std::string("value")));
}

TEST_F(WorkbookFileTest, ASaveOverAFileAnotherProcessWroteMergesItFirst) {
  ASSERT_TRUE(save(workbook(), sample_document(1), 1).result);
  auto opened = load(workbook(), 2);
  auto& both_read = std::get<LoadedWorkbook>(opened.result);
  // Two processes opened the same file and each edits its own copy.
  Document one = both_read.document.fork();
  Document two = both_read.document.fork();
  ASSERT_TRUE(one.put(ObjId::root(), "1,0", std::string("one")));
  ASSERT_TRUE(two.put(ObjId::root(), "2,0", std::string("two")));
  one.commit();
  two.commit();

  auto first = save_over(workbook(), one.fork(), 3, both_read.file);
  ASSERT_TRUE(first.result) << first.result.error();
  EXPECT_FALSE(first.merged_from_file);
  EXPECT_EQ(first.file_heads, one.heads());
  ASSERT_TRUE(first.file_written);
  EXPECT_EQ(first.file_written, workbook_file_identity(workbook()));

  // The second process last saw the file both read: it merges the first's file before writing.
  auto second = save_over(workbook(), two.fork(), 4, both_read.file);
  ASSERT_TRUE(second.result) << second.result.error();
  ASSERT_TRUE(second.merged_from_file);
  // The first's file with the second's history merged in: what was written.
  EXPECT_EQ(second.merged_from_file->heads(), second.file_heads);
  EXPECT_EQ(second.heads, two.heads());
  EXPECT_NE(second.file_heads, two.heads());
  auto reread = load(workbook(), 5);
  auto& merged = std::get<LoadedWorkbook>(reread.result);
  EXPECT_EQ(merged.heads, second.file_heads);
  EXPECT_EQ(merged.document.get(ObjId::root(), "1,0"), zarn::crdt::Value(std::string("one")));
  EXPECT_EQ(merged.document.get(ObjId::root(), "2,0"), zarn::crdt::Value(std::string("two")));
  EXPECT_EQ(merged.file, *second.file_written);

  // A file the process wrote itself is not merged again; a vanished file has nothing to merge.
  ASSERT_TRUE(two.merge(*second.merged_from_file));
  auto own = save_over(workbook(), two.fork(), 6, second.file_written);
  ASSERT_TRUE(own.result);
  EXPECT_FALSE(own.merged_from_file);
  fs::remove(workbook());
  auto gone = save_over(workbook(), two.fork(), 7, own.file_written);
  ASSERT_TRUE(gone.result);
  EXPECT_FALSE(gone.merged_from_file);
  // The lock file stays beside the workbook, and no temporary is left.
  EXPECT_EQ(names(workbook().parent_path()),
            (std::vector<std::string>{".workbook.automerge.lock", "workbook.automerge"}));
}

// A workbook linked into another folder (a synced one, say): every save writes through the
// link, beside its target, so the link stays a link and the target holds each change.
TEST_F(WorkbookFileTest, ALinkedWorkbookIsSavedThroughTheLink) {
  struct Case {
    const char* name;
    fs::path target;     // the file the link leads to
    fs::path link_text;  // what the link at the workbook path holds
    fs::path hop;        // a link in between, when not empty
  };
  const fs::path synced = root_ / "synced" / "book.automerge";
  const Case cases[] = {
      {"absolute", synced, synced, {}},
      {"relative", synced, "../../synced/book.automerge", {}},
      {"a chain of two", synced, root_ / "hop", root_ / "hop"},
      {"dangling, into a folder not made yet",
       root_ / "new" / "book.automerge",
       root_ / "new" / "book.automerge",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "zarn");
    fs::remove_all(root_ / "synced");
    fs::remove_all(root_ / "new");
    fs::remove(root_ / "hop");
    fs::create_directories(workbook().parent_path());
    fs::create_directories(root_ / "synced");
    fs::create_symlink(c.link_text, workbook());
    if (!c.hop.empty()) fs::create_symlink(c.target, c.hop);

    Document doc = sample_document(1);
    for (std::uint64_t generation : {1, 2}) {
      auto saved = save(workbook(), doc.fork(), generation);
      ASSERT_TRUE(saved.result) << saved.result.error();
      EXPECT_TRUE(fs::is_symlink(workbook()));
      if (!c.hop.empty()) {
        EXPECT_TRUE(fs::is_symlink(c.hop));
      }
      EXPECT_FALSE(fs::is_symlink(c.target));
      auto loaded = load(c.target, 10);
      auto* read = std::get_if<LoadedWorkbook>(&loaded.result);
      ASSERT_TRUE(read);
      EXPECT_EQ(read->heads, doc.heads());
      ASSERT_TRUE(doc.put(ObjId::root(), "more", std::string("changed")));
      doc.commit();
    }
    // Nothing of the save (temporary, lock) is left beside the link; the lock is the target's.
    EXPECT_EQ(names(workbook().parent_path()), std::vector<std::string>{"workbook.automerge"});
    EXPECT_EQ(names(c.target.parent_path()),
              (std::vector<std::string>{".book.automerge.lock", "book.automerge"}));
  }
}

TEST_F(WorkbookFileTest, ALoopOfLinksFailsTheSaveAndIsLeftAsItIs) {
  fs::create_directories(workbook().parent_path());
  fs::create_symlink("loop", workbook().parent_path() / "workbook.automerge");
  fs::create_symlink("workbook.automerge", workbook().parent_path() / "loop");
  auto saved = save(workbook(), sample_document(1), 1);
  ASSERT_FALSE(saved.result);
  EXPECT_EQ(saved.result.error(), "Too many levels of symbolic links");
  EXPECT_TRUE(fs::is_symlink(workbook()));
  EXPECT_EQ(names(workbook().parent_path()),
            (std::vector<std::string>{"loop", "workbook.automerge"}));
}

// What cannot be read behind a link is set aside beside itself; the next save writes a new file
// there, through the link, which stays.
TEST_F(WorkbookFileTest, AnUnreadableFileBehindALinkIsSetAsideBesideIt) {
  const fs::path target = root_ / "synced" / "book.automerge";
  fs::create_directories(target.parent_path());
  fs::create_directories(workbook().parent_path());
  write(target, "not a workbook");
  fs::create_symlink("../../synced/book.automerge", workbook());

  auto loaded = load(workbook(), 1);
  const LoadFailure& failure = failure_of(loaded);
  ASSERT_TRUE(failure.set_aside) << failure.set_aside.error();
  EXPECT_EQ(
      *failure.set_aside,
      unreadable_workbook_path(fs::canonical(target.parent_path()) / target.filename(), pid(), 1));
  EXPECT_EQ(read(*failure.set_aside), "not a workbook");
  EXPECT_TRUE(fs::is_symlink(workbook()));

  ASSERT_TRUE(save(workbook(), sample_document(1), 2).result);
  EXPECT_TRUE(fs::is_symlink(workbook()));
  EXPECT_TRUE(std::holds_alternative<LoadedWorkbook>(load(target, 3).result));
  EXPECT_EQ(read(*failure.set_aside), "not a workbook");
}

TEST_F(WorkbookFileTest, MissingFileIsTheNormalFirstStart) {
  auto loaded = load(workbook(), 1);
  EXPECT_TRUE(std::holds_alternative<NoWorkbookFile>(loaded.result));
  EXPECT_FALSE(fs::exists(workbook().parent_path()));
}

TEST_F(WorkbookFileTest, UndecodableFileIsSetAsideUnchangedAndSurvivesTheNextSave) {
  fs::create_directories(workbook().parent_path());
  write(workbook(), "this is not a saved document");

  auto loaded = load(workbook(), 1);
  const LoadFailure& failure = failure_of(loaded);
  EXPECT_TRUE(failure.message.starts_with("could not decode saved workbook: ")) << failure.message;
  const fs::path aside =
      workbook().parent_path() / fmt::format("workbook.automerge.unreadable-{}-1", pid());
  ASSERT_TRUE(failure.set_aside) << failure.set_aside.error();
  EXPECT_EQ(*failure.set_aside, aside);
  EXPECT_FALSE(fs::exists(workbook()));
  EXPECT_EQ(read(aside), "this is not a saved document");

  // The next save writes a new file and leaves the unreadable one alone.
  ASSERT_TRUE(save(workbook(), sample_document(1), 2).result);
  EXPECT_EQ(read(aside), "this is not a saved document");
  EXPECT_TRUE(std::holds_alternative<LoadedWorkbook>(load(workbook(), 3).result));
}

TEST_F(WorkbookFileTest, SettingAsideNeverReplacesAnEarlierUnreadableFile) {
  // A later run with the same process id and generation meets the earlier unreadable file.
  fs::create_directories(workbook().parent_path());
  const fs::path first = unreadable_workbook_path(workbook(), pid(), 1);
  write(first, "first");
  write(fs::path(first.string() + ".1"), "second");
  write(workbook(), "third");

  auto aside = set_aside_unreadable_workbook(workbook(), 1);
  ASSERT_TRUE(aside) << aside.error();
  EXPECT_EQ(*aside, fs::path(first.string() + ".2"));
  EXPECT_EQ(read(first), "first");
  EXPECT_EQ(read(first.string() + ".1"), "second");
  EXPECT_EQ(read(*aside), "third");

  auto nothing = set_aside_unreadable_workbook(workbook(), 1);
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error(), "No such file or directory");
}

TEST_F(WorkbookFileTest, UnreadableFilesAreReportedAndSetAside) {
  // A directory where the file should be, an oversized file (sparse, so cheap), and a FIFO that
  // must not stall the worker.
  struct Case {
    const char* name;
    void (*make)(const fs::path&);
    std::string message;
  };
  const Case cases[] = {
      {"directory", [](const fs::path& p) { fs::create_directories(p); },
       "could not read saved workbook: Is a directory"},
      {"oversized",
       [](const fs::path& p) {
         write(p, "");
         fs::resize_file(p, kMaxWorkbookFileBytes + 1);
       },
       "could not read saved workbook: File too large"},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "could not read saved workbook: not a regular file"},
  };
  std::uint64_t generation = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = root_ / c.name;
    fs::create_directories(dir);
    c.make(dir / "workbook.automerge");
    auto loaded = load(dir / "workbook.automerge", ++generation);
    const LoadFailure& failure = failure_of(loaded);
    EXPECT_EQ(failure.message, c.message);
    EXPECT_TRUE(failure.set_aside);
    EXPECT_EQ(names(dir), std::vector<std::string>{fmt::format(
                              "workbook.automerge.unreadable-{}-{}", pid(), generation)});
  }
}

TEST_F(WorkbookFileTest, AnUnopenablePathIsAReadFailureNotAMissingFile) {
  // A regular file where a folder should be fails to open even for root, unlike permissions.
  fs::create_directories(workbook().parent_path());
  write(workbook(), "not a folder");
  auto loaded = load(workbook() / "workbook.automerge", 1);
  EXPECT_EQ(failure_of(loaded).message, "could not read saved workbook: Not a directory");
}

TEST_F(WorkbookFileTest, RunningOutOfMemoryWhileDecodingSetsTheFileAside) {
  fs::create_directories(workbook().parent_path());
  write(workbook(), "saved bytes");
  auto channel = zarn::base::one_shot_channel<PersistenceResult>();
  run_workbook_load_job(
      WorkbookLoadJob{std::move(channel.sender), workbook(), 4},
      [](std::span<const std::uint8_t>) -> std::expected<Document, zarn::crdt::Error> {
        throw std::bad_alloc();
      });
  auto got = channel.receiver.try_receive();
  auto* result = std::get_if<PersistenceResult>(&got);
  ASSERT_TRUE(result);
  const auto& loaded = std::get<PersistenceResult::Loaded>(result->message);
  const LoadFailure& failure = failure_of(loaded);
  EXPECT_EQ(failure.message, "could not decode saved workbook: not enough memory");
  ASSERT_TRUE(failure.set_aside) << failure.set_aside.error();
  EXPECT_EQ(read(*failure.set_aside), "saved bytes");
  EXPECT_FALSE(fs::exists(workbook()));
}

TEST_F(WorkbookFileTest, ABodyLargerThanTheFileLimitIsRefusedBeforeDecompressing) {
  // A 4 MB file whose frame header claims a body of 4 GiB - 1.
  std::vector<std::uint8_t> bytes = {'Z',  'C',  'R',  'D',  1,    0,    0,    0,    0,
                                     0,    0,    0,    0,    0xff, 0xff, 0xff, 0xff, 0x28,
                                     0xb5, 0x2f, 0xfd, 0xa0, 0xff, 0xff, 0xff, 0xff};
  bytes.resize(4 << 20, 0x5a);
  const auto sum = zarn::crdt::detail::short_checksum(std::span(bytes).subspan(13));
  std::copy(sum.begin(), sum.end(), bytes.begin() + 5);
  fs::create_directories(workbook().parent_path());
  write(workbook(), std::string(bytes.begin(), bytes.end()));
  const auto loaded = load(workbook(), 1);
  EXPECT_EQ(failure_of(loaded).message,
            "could not decode saved workbook: the document claims an impossible size of "
            "4294967295 bytes");
}

TEST_F(WorkbookFileTest, TemporariesOfKilledSavesAreRemovedAtTheNextLoad) {
  const fs::path dir = workbook().parent_path();
  fs::create_directories(dir);
  // A process that has ended, so its id names nobody writing now.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const auto dead = static_cast<std::uint32_t>(child);
  const auto alive = static_cast<std::uint32_t>(::getppid());
  struct Entry {
    std::string name;
    bool removed;
  };
  const Entry entries[] = {
      {workbook_temp_path(dir, dead, 3).filename().string(), true},
      {workbook_temp_path(dir, pid(), 1).filename().string(), true},
      // Another live process may be saving right now.
      {workbook_temp_path(dir, alive, 2).filename().string(), false},
      // Not ours: set-aside files, other programs' temporaries, look-alikes.
      {unreadable_workbook_path(workbook(), dead, 1).filename().string(), false},
      {fmt::format(".workbook.automerge-{}-x.tmp", dead), false},
      {fmt::format(".workbook.automerge-{}-1.tmp.keep", dead), false},
      {fmt::format(".other.automerge-{}-1.tmp", dead), false},
  };
  for (const auto& e : entries) write(dir / e.name, "partial");
  ASSERT_TRUE(save(workbook(), sample_document(1), 9).result);

  EXPECT_TRUE(std::holds_alternative<LoadedWorkbook>(load(workbook(), 10).result));
  for (const auto& e : entries) EXPECT_EQ(fs::exists(dir / e.name), !e.removed) << e.name;
  EXPECT_TRUE(fs::exists(workbook()));
}

TEST_F(WorkbookFileTest, ASaveWaitsForAnotherProcessesLockOnlyAWhileAndSaysSo) {
  ASSERT_TRUE(save(workbook(), sample_document(1), 1).result);
  const std::string previous = read(workbook());
  // Another process holds the lock (stopped in the middle of its save).
  const int held = ::open(workbook_lock_path(workbook()).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  const auto save_with_wait = [&](std::uint64_t generation) {
    auto channel = zarn::base::one_shot_channel<PersistenceResult>();
    Document doc = sample_document(2);
    Heads heads = doc.heads();
    WorkbookSaveJob job{std::move(channel.sender), workbook(), doc.snapshot(), std::move(heads),
                        generation};
    job.file_seen = workbook_file_identity(workbook());
    job.lock_wait = std::chrono::milliseconds(50);
    run_workbook_save_job(std::move(job));
    auto got = channel.receiver.try_receive();
    return std::get<PersistenceResult::Saved>(std::move(std::get<PersistenceResult>(got).message));
  };
  const auto busy = save_with_wait(2);
  ASSERT_FALSE(busy.result);
  EXPECT_EQ(busy.failure, SaveFailure::LockBusy);
  EXPECT_EQ(read(workbook()), previous);

  ::close(held);
  const auto saved = save_with_wait(3);
  EXPECT_TRUE(saved.result) << saved.result.error();
  EXPECT_NE(read(workbook()), previous);
}

TEST_F(WorkbookFileTest, AWorkbookBegunApartIsCopiedOntoTheSharedRootBeforeAnyMerge) {
  // A file written by a program whose workbooks each began with a root of their own.
  const auto legacy = [](std::string_view sheet, std::string_view input) {
    Document doc;
    const auto wb = doc.put_object(ObjId::root(), "wb", zarn::crdt::ObjType::Map);
    EXPECT_TRUE(wb && doc.put_object(*wb, "sheets", zarn::crdt::ObjType::List));
    doc.commit();
    doc_append_sheet_without_identity(doc, sheet);
    doc_write_cell_input(doc, 0, 0, 0, input);
    doc.commit();
    return doc;
  };
  Document theirs = legacy("Theirs", "1");
  ASSERT_FALSE(doc_on_shared_root(theirs));
  ASSERT_TRUE(save(workbook(), theirs.fork(), 1).result);

  // Loading it gives the copy; two processes that load it make the same copy.
  auto first = load(workbook(), 2);
  auto second = load(workbook(), 3);
  auto& one = std::get<LoadedWorkbook>(first.result);
  auto& two = std::get<LoadedWorkbook>(second.result);
  EXPECT_TRUE(doc_on_shared_root(one.document));
  EXPECT_EQ(one.document.heads(), two.document.heads());
  EXPECT_EQ(one.heads, theirs.heads()) << "the heads of the file as read";
  EXPECT_EQ(doc_sheet_names(one.document), std::vector<std::string>{"Theirs"});

  // A running workbook begun here merges a file begun apart as that copy: both sheets stay.
  Document ours;
  doc_append_sheet_without_identity(ours, "Ours");
  doc_write_cell_input(ours, 0, 1, 0, "2");
  ours.commit();
  auto merged = save_over(workbook(), ours.fork(), 4, std::nullopt);
  ASSERT_TRUE(merged.result) << merged.result.error();
  auto reread = load(workbook(), 5);
  auto& both = std::get<LoadedWorkbook>(reread.result);
  auto names = doc_sheet_names(both.document);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Ours", "Theirs"}));
  EXPECT_EQ(doc_read_cell_input(both.document, 0, 0, 0) + doc_read_cell_input(both.document, 1, 0, 0) +
                doc_read_cell_input(both.document, 0, 1, 0) + doc_read_cell_input(both.document, 1, 1, 0),
            "12") << "each sheet keeps its cell";
}

}  // namespace
}  // namespace quillo
