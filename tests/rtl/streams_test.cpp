/*
 * Pins down what the memory, string, bytes and file streams do at their edges: short reads, seeks
 * outside the data, refused sizes and files that cannot be opened. Failure is reported through
 * return values, so the tests check both the result and that contents or position stayed as they
 * were. The file tests work in a temporary folder and close each stream by leaving its scope
 * before the path is opened again or read back. The last group covers saving a memory stream over
 * an existing file, folder or link.
 */
#include "rtl/file_stream.h"
#include "rtl/streams.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Takes the length from the stream, so zero bytes survive, and covers the whole contents whatever
// the position.
std::string Text(const TMemoryStream &stream) {
  return std::string(reinterpret_cast<const char *>(stream.Memory()), stream.Bytes().size());
}

// Seek returns the new position: 5 back from the end of 11 is 6, and one back from there is 5. A
// refused seek returns -1 and moves nothing. Read returns the count it delivered, 0 at the end and
// for a negative request.
TEST(MemoryStream, ReadsWritesAndSeeksFromEachOrigin) {
  TMemoryStream s;
  EXPECT_TRUE(s.WriteBuffer("hello world", 11));
  EXPECT_EQ(s.Size(), 11);
  EXPECT_EQ(s.Position(), 11);
  EXPECT_EQ(s.Seek(-5, TSeekOrigin::soEnd), 6);
  EXPECT_EQ(s.Seek(-1, TSeekOrigin::soCurrent), 5);
  EXPECT_EQ(s.Seek(0, TSeekOrigin::soBeginning), 0);
  EXPECT_EQ(s.Seek(-1, TSeekOrigin::soBeginning), -1); // before the start: refused
  EXPECT_EQ(s.Position(), 0);
  char buffer[16] = {};
  EXPECT_EQ(s.Read(buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_EQ(s.Read(buffer, 100), 6); // a short read returns what there is
  EXPECT_EQ(s.Read(buffer, 100), 0);
  EXPECT_EQ(s.Read(buffer, -3), 0);
}

// Seeking past the end does not grow the stream; the next write does. Writing at 5 into two bytes
// fills offsets 2 to 4 with zeros and gives size 6.
TEST(MemoryStream, WritingPastTheEndFillsTheGapWithZeros) {
  TMemoryStream s;
  s.WriteBuffer("ab", 2);
  EXPECT_EQ(s.Seek(5, TSeekOrigin::soBeginning), 5);
  EXPECT_EQ(s.Size(), 2);
  char byte = 0;
  EXPECT_EQ(s.Read(&byte, 1), 0);
  s.WriteBuffer("z", 1);
  EXPECT_EQ(Text(s), std::string("ab\0\0\0z", 6));
}

// The position stood at 6 and is pulled back to the new end at 3. A refused size, negative or far
// too large, leaves the contents alone.
TEST(MemoryStream, SetSizeTruncatesAndClampsThePosition) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  EXPECT_TRUE(s.SetSize(3));
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(Text(s), "abc");
  EXPECT_FALSE(s.SetSize(-1));
  EXPECT_FALSE(s.SetSize(int64_t{1} << 62)); // refused, not attempted
  EXPECT_EQ(Text(s), "abc");
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

// ReadBuffer is all or nothing, unlike Read: when too few bytes are left it fails without moving.
// A count of zero succeeds even at the end, and a negative one fails.
TEST(MemoryStream, ReadBufferFailsWholeOnAShortRead) {
  TStringStream s("abc");
  char buffer[8];
  EXPECT_TRUE(s.ReadBuffer(buffer, 2));
  EXPECT_FALSE(s.ReadBuffer(buffer, 2)); // one byte left
  EXPECT_EQ(s.Position(), 2);            // and it is still there
  EXPECT_TRUE(s.ReadBuffer(buffer, 1));
  EXPECT_TRUE(s.ReadBuffer(buffer, 0));
  EXPECT_FALSE(s.ReadBuffer(buffer, -1));
}

// The first copy leaves the source at 7, so asking for 100 yields only "789". Zero is a special
// count that rewinds the source and copies all ten bytes, so a caller whose computed count may be
// zero must handle that case itself. A negative count copies nothing.
TEST(MemoryStream, CopyFromTakesCountOrTheWholeSource) {
  TStringStream source("0123456789");
  TMemoryStream target;
  source.SetPosition(4);
  EXPECT_EQ(target.CopyFrom(source, 3), 3);
  EXPECT_EQ(Text(target), "456");
  EXPECT_EQ(target.CopyFrom(source, 100), 3); // the source ends early
  EXPECT_EQ(target.CopyFrom(source, 0), 10);  // 0: everything, from the start
  EXPECT_EQ(Text(target), "4567890123456789");
  EXPECT_EQ(target.CopyFrom(source, -1), 0);
}

// The source's position of 3 is ignored, the old contents are replaced, and the loaded stream is
// left at 0, ready to be read.
TEST(MemoryStream, LoadsFromAStreamFromItsStart) {
  TStringStream source("payload");
  source.SetPosition(3);
  TMemoryStream s;
  s.WriteBuffer("old", 3);
  EXPECT_TRUE(s.LoadFromStream(source));
  EXPECT_EQ(Text(s), "payload");
  EXPECT_EQ(s.Position(), 0);
  TMemoryStream copy;
  EXPECT_TRUE(s.SaveToStream(copy));
  EXPECT_EQ(Text(copy), "payload");
}

TEST(StringStream, HoldsTextAndBytesStreamHoldsBytes) {
  TStringStream s("abc");
  EXPECT_EQ(s.ReadString(2), "ab");
  EXPECT_EQ(s.ReadString(10), "c");
  EXPECT_EQ(s.ReadString(-1), "");
  // The reads above left the position at the end, so the text is appended; written earlier, it
  // would have overwritten.
  EXPECT_TRUE(s.WriteString("de"));
  EXPECT_EQ(s.DataString(), "abcde");
  const uint8_t raw[] = {1, 2, 3};
  TBytesStream b(raw);
  EXPECT_EQ(b.Size(), 3);
  EXPECT_EQ(b.Position(), 0);
  EXPECT_EQ(b.Bytes()[2], 3);
}

TEST(FileStream, CreatesReadsAndWritesInEachMode) {
  TempDir dir;
  const std::string path = (dir / "data.bin").string();
  {
    TFileStream f(path, fmCreate);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_TRUE(f.WriteBuffer("hello", 5));
    EXPECT_EQ(f.Size(), 5);
    EXPECT_TRUE(f.Flush());
  }
  {
    auto f = TFileStream::Open(path, fmOpenRead);
    ASSERT_NE(f, nullptr);
    char buffer[8];
    EXPECT_EQ(f->Read(buffer, 8), 5);
    EXPECT_EQ(f->Write("x", 1), 0); // read-only
    EXPECT_EQ(f->Seek(1, TSeekOrigin::soBeginning), 1);
    // From offset 1 exactly four bytes remain. This read takes them all, so the next one has
    // nothing left and fails.
    EXPECT_TRUE(f->ReadBuffer(buffer, 4));
    EXPECT_FALSE(f->ReadBuffer(buffer, 1));
  }
  {
    auto f = TFileStream::Open(path, fmOpenReadWrite);
    ASSERT_NE(f, nullptr);
    f->Seek(0, TSeekOrigin::soEnd);
    // Makes the file "hello!" with the position at 6; cutting it to three bytes pulls the position
    // back to 3 and leaves "hel".
    EXPECT_TRUE(f->WriteBuffer("!", 1));
    EXPECT_TRUE(f->SetSize(3));
    EXPECT_EQ(f->Position(), 3);
  }
  EXPECT_EQ(ReadFile(path), "hel");
  {
    TFileStream f(path, fmCreate); // truncates
    EXPECT_EQ(f.Size(), 0);
  }
}

TEST(FileStream, FailureToOpenIsReportedNotThrown) {
  TempDir dir;
  EXPECT_EQ(TFileStream::Open((dir / "missing").string(), fmOpenRead), nullptr);
  // Opening for writing does not create a missing file; that takes fmCreate.
  EXPECT_EQ(TFileStream::Open((dir / "missing").string(), fmOpenWrite), nullptr);
  EXPECT_EQ(TFileStream::Open(dir.path().string(), fmOpenRead), nullptr); // a folder
  EXPECT_EQ(TFileStream::Open((dir / "no/such/folder").string(), fmCreate), nullptr);
  EXPECT_EQ(TFileStream::Open(std::string_view(""), fmOpenRead), nullptr);
  // Open returns null on failure, but the constructor leaves an object that is not open. Its calls
  // stay usable and report 0, or -1 for Seek.
  TFileStream closed((dir / "missing").string(), fmOpenRead);
  EXPECT_FALSE(closed.IsOpen());
  char byte;
  EXPECT_EQ(closed.Read(&byte, 1), 0);
  EXPECT_EQ(closed.Write(&byte, 1), 0);
  EXPECT_EQ(closed.Seek(0, TSeekOrigin::soBeginning), -1);
  EXPECT_EQ(closed.Size(), 0);
  // Wide paths name the same files as their UTF-8 form.
  WriteFile(dir / "\xC3\xA9t\xC3\xA9.txt", "wide");
  EXPECT_NE(TFileStream::Open(Utf8ToWide((dir / "\xC3\xA9t\xC3\xA9.txt").string()), fmOpenRead),
            nullptr);
}

TEST(MemoryStreamFile, SaveReplacesAtomicallyAndKeepsPermissions) {
  TempDir dir;
  const auto path = dir / "store.txt";
  WriteFile(path, "old contents");
  // An explicit mode makes the check independent of the process's umask.
  chmod(path.c_str(), 0640);
  TStringStream s("new");
  EXPECT_TRUE(s.SaveToFile(path.string()));
  EXPECT_EQ(ReadFile(path), "new");
  struct stat info {};
  stat(path.c_str(), &info);
  // The mask strips the file type bits, leaving only the permissions to compare.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  TMemoryStream loaded;
  EXPECT_TRUE(loaded.LoadFromFile(path.string()));
  EXPECT_EQ(Text(loaded), "new");
  EXPECT_FALSE(loaded.LoadFromFile((dir / "missing").string()));
  EXPECT_EQ(Text(loaded), "new"); // a failed load changes nothing
}

// Both targets are impossible: one lies in a folder that doesn't exist, the other is itself a
// folder, which must still be there afterwards.
TEST(MemoryStreamFile, FailedSaveLeavesTheOldFile) {
  TempDir dir;
  TStringStream s("data");
  EXPECT_FALSE(s.SaveToFile((dir / "no/folder/file").string()));
  std::filesystem::create_directory(dir / "sub");
  EXPECT_FALSE(s.SaveToFile((dir / "sub").string())); // a folder is not replaced
  EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
}

// Renaming a new file onto the link's own path would replace the link with a regular file, so the
// save has to follow the link to its target first.
TEST(MemoryStreamFile, SaveThroughASymbolicLinkUpdatesItsTarget) {
  TempDir dir;
  WriteFile(dir / "real.txt", "old");
  std::filesystem::create_symlink(dir / "real.txt", dir / "link.txt");
  TStringStream s("new");
  EXPECT_TRUE(s.SaveToFile((dir / "link.txt").string()));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
  EXPECT_EQ(ReadFile(dir / "real.txt"), "new");
}

} // namespace
